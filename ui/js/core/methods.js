// Request methods: the seven the method select offers, and the rule for any other name.

const STANDARD_METHODS = Object.freeze(['GET', 'POST', 'PUT', 'DELETE', 'PATCH', 'HEAD', 'OPTIONS']);

// An HTTP token (RFC 9110, section 5.6.2), which the host also requires of a method.
const TOKEN = /^[!#$%&'*+\-.^_`|~0-9A-Za-z]+$/;

export function isMethodName(text) {
  return TOKEN.test(text);
}

export function isStandardMethod(method) {
  return STANDARD_METHODS.includes(method);
}

// Method names are written in capitals; only ASCII letters change, so a field rewritten on
// every key keeps its length and its caret.
export function methodCapitals(text) {
  return text.replace(/[a-z]+/g, (letters) => letters.toUpperCase());
}
