// The tokens of JSON text, measured with plain loops: a pattern over a whole string or number
// gives up on long input (the app's engine fails a pattern over a string of a megabyte), and
// the engine's own parser takes any length.

const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const MINUS = 0x2d;
const PLUS = 0x2b;
const POINT = 0x2e;
const OPEN_OBJECT = 0x7b;
const CLOSE_OBJECT = 0x7d;
const OPEN_ARRAY = 0x5b;
const CLOSE_ARRAY = 0x5d;

const isSpace = (code) => code === 0x20 || code === 0x0a || code === 0x0d || code === 0x09;
export const isDigit = (code) => code >= 0x30 && code <= 0x39;
const isHex = (code) => isDigit(code) || (code >= 0x41 && code <= 0x46) || (code >= 0x61 && code <= 0x66);
const ESCAPED = new Set([QUOTE, BACKSLASH, 0x2f, 0x62, 0x66, 0x6e, 0x72, 0x74]);

export function skipSpace(text, at) {
  let next = at;
  while (isSpace(text.charCodeAt(next))) next += 1;
  return next;
}

// The end of the string token starting at `at`, or -1 when it is not one.
export function stringEnd(text, at) {
  for (let next = at + 1; next < text.length; next += 1) {
    const code = text.charCodeAt(next);
    if (code === QUOTE) return next + 1;
    if (code < 0x20) return -1;
    if (code === BACKSLASH) {
      next += 1;
      const escaped = text.charCodeAt(next);
      if (escaped === 0x75) {
        for (let digit = 1; digit <= 4; digit += 1) if (!isHex(text.charCodeAt(next + digit))) return -1;
        next += 4;
      } else if (!ESCAPED.has(escaped)) {
        return -1;
      }
    }
  }
  return -1;
}

export function digitsEnd(text, at) {
  let next = at;
  while (isDigit(text.charCodeAt(next))) next += 1;
  return next;
}

// The end of the number token starting at `at`, or -1 when it is not one.
export function numberEnd(text, at) {
  let next = at;
  if (text.charCodeAt(next) === MINUS) next += 1;
  if (text.charCodeAt(next) === 0x30) next += 1;
  else if (isDigit(text.charCodeAt(next))) next = digitsEnd(text, next);
  else return -1;
  if (text.charCodeAt(next) === POINT) {
    const end = digitsEnd(text, next + 1);
    if (end === next + 1) return -1;
    next = end;
  }
  const exponent = text.charCodeAt(next);
  if (exponent === 0x65 || exponent === 0x45) {
    let digits = next + 1;
    const sign = text.charCodeAt(digits);
    if (sign === PLUS || sign === MINUS) digits += 1;
    const end = digitsEnd(text, digits);
    if (end === digits) return -1;
    next = end;
  }
  return next;
}

// How deep the text's objects and arrays nest: 0 for a scalar, 1 for a flat list. Brackets
// inside strings do not count; the text is read to its end, or to a string that never closes.
export function nestingDepth(text) {
  let depth = 0;
  let deepest = 0;
  for (let at = 0; at < text.length; at += 1) {
    const code = text.charCodeAt(at);
    if (code === QUOTE) {
      const end = stringEnd(text, at);
      if (end < 0) break;
      at = end - 1;
    } else if (code === OPEN_OBJECT || code === OPEN_ARRAY) {
      depth += 1;
      deepest = Math.max(deepest, depth);
    } else if (code === CLOSE_OBJECT || code === CLOSE_ARRAY) {
      depth -= 1;
    }
  }
  return deepest;
}
