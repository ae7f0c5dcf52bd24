// Which authentication is in force for a request, and the header it adds.

// The request's own record unless it inherits; then its collection's default unless that is
// "none"; else no authentication. A request without a record, or a record without a type,
// inherits.
export function resolveEffectiveAuth(auth, collection) {
  const type = auth?.type ?? 'inherit';
  if (type !== 'inherit') return { auth, inherited: false };
  const colAuth = collection?.colAuth;
  if (colAuth && colAuth.type && colAuth.type !== 'none') return { auth: colAuth, inherited: true };
  return { auth: { type: 'none' }, inherited: false };
}

// Base64 of one byte per character. A text with a character above U+00FF has no such bytes;
// it is sent as UTF-8, the encoding servers that accept anything else expect.
export function base64OfCredentials(text) {
  const latin1 = [...text].every((char) => char.codePointAt(0) <= 0xff);
  const bytes = latin1 ? text : String.fromCharCode(...new TextEncoder().encode(text));
  return btoa(bytes);
}

// The header the authentication adds, { name, value, fields }, or null. `resolve` substitutes
// variables in the credential fields (not in the API key's header name); `fields` are the
// texts the value was made from, as typed.
export function authHeader(auth, resolve = (text) => text ?? '') {
  if (auth?.type === 'bearer' && auth.token) {
    return { name: 'Authorization', value: `Bearer ${resolve(auth.token)}`, fields: [auth.token] };
  }
  if (auth?.type === 'basic' && auth.user) {
    const user = resolve(auth.user);
    const pass = resolve(auth.pass ?? '');
    return { name: 'Authorization', value: `Basic ${base64OfCredentials(`${user}:${pass}`)}`, fields: [auth.user, auth.pass ?? ''] };
  }
  if (auth?.type === 'apikey' && auth.key) {
    return { name: auth.key, value: resolve(auth.value ?? ''), fields: [auth.value ?? ''] };
  }
  return null;
}

const PREVIEW_SCHEMES = { bearer: 'Bearer', basic: 'Basic' };

// The auth header as the computed headers preview shows it: the scheme word and the mask for
// Bearer and Basic, the mask alone for an API key; null when the auth adds no header.
export function authPreviewHeader(auth, mask) {
  const header = authHeader(auth);
  if (!header) return null;
  const scheme = PREVIEW_SCHEMES[auth.type];
  return { name: header.name, value: scheme ? `${scheme} ${mask}` : mask };
}
