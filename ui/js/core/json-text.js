// JSON text that keeps every number exactly. The engine's parser turns a number into a double,
// so 12345678901234567890 would come back as 12345678901234567000 and 1e400 as null. Such a
// number is read as an ExactNumber, which keeps its text and is written back as it was.
// Ordinary text takes the engine's own parser and writer alone; the exact reader runs only
// when the text has a run of digits a double may not hold.
import { isDigit, skipSpace, stringEnd, numberEnd, digitsEnd } from './json-tokens.js';

export class ExactNumber {
  constructor(text) {
    this.text = text;
  }
}


// An exponent of three digits or more (after any zeros) starts at `at`.
function largeExponentAt(text, at) {
  let next = at;
  const sign = text.charCodeAt(next);
  if (sign === 0x2b || sign === 0x2d) next += 1;
  while (text.charCodeAt(next) === 0x30) next += 1;
  return isDigit(text.charCodeAt(next)) && isDigit(text.charCodeAt(next + 1)) && isDigit(text.charCodeAt(next + 2));
}

// True when the text has sixteen digits in a row, seventeen digits and points in a row, or an
// exponent of three digits: a number a double may not hold. A plain loop, as a pattern takes
// twice as long over a body of tens of megabytes.
function mayHoldInexactNumber(text) {
  let digits = 0;
  let digitsAndPoints = 0;
  for (let at = 0; at < text.length; at += 1) {
    const code = text.charCodeAt(at);
    if (isDigit(code)) {
      digits += 1;
      digitsAndPoints += 1;
      if (digits >= 16 || digitsAndPoints >= 17) return true;
    } else if (code === 0x2e) {
      digits = 0;
      digitsAndPoints += 1;
      if (digitsAndPoints >= 17) return true;
    } else {
      digits = 0;
      digitsAndPoints = 0;
      if ((code === 0x65 || code === 0x45) && largeExponentAt(text, at + 1)) return true;
    }
  }
  return false;
}

// Roots of values that hold an ExactNumber somewhere, so the writer knows when to look.
const exactRoots = new WeakSet();

// A number's value as sign, digits without leading or trailing zeros, and exponent.
function decimalKey(text) {
  const negative = text.charCodeAt(0) === 0x2d;
  const wholeFrom = negative ? 1 : 0;
  const wholeEnd = digitsEnd(text, wholeFrom);
  const fractionEnd = text.charCodeAt(wholeEnd) === 0x2e ? digitsEnd(text, wholeEnd + 1) : wholeEnd;
  const fractionLength = Math.max(0, fractionEnd - wholeEnd - 1);
  const exponent = fractionEnd < text.length ? Number(text.slice(fractionEnd + 1)) : 0;
  const digits = `${text.slice(wholeFrom, wholeEnd)}${text.slice(wholeEnd + 1, fractionEnd)}`;
  let first = 0;
  while (digits.charCodeAt(first) === 0x30) first += 1;
  if (first === digits.length) return '0';
  let last = digits.length;
  while (digits.charCodeAt(last - 1) === 0x30) last -= 1;
  const scale = exponent - fractionLength + (digits.length - last);
  return `${negative ? '-' : ''}${digits.slice(first, last)}e${scale}`;
}

// True when the double nearest to the number reads back as the same value.
export function doubleHolds(text) {
  const value = Number(text);
  return Number.isFinite(value) && decimalKey(String(value)) === decimalKey(text);
}

function setMember(object, key, value) {
  // A member named __proto__ is data in JSON, never the object's prototype.
  if (key === '__proto__') Object.defineProperty(object, key, { value, writable: true, enumerable: true, configurable: true });
  else object[key] = value;
}

// Reads text already known to be valid JSON, without recursion, so any depth the engine's
// parser took is taken here too.
function parseExact(text) {
  let at = 0;
  let exact = false;
  const skipSpaces = () => {
    at = skipSpace(text, at);
  };
  const readString = () => {
    const end = stringEnd(text, at);
    const raw = text.slice(at, end);
    at = end;
    return raw.includes('\\') ? JSON.parse(raw) : raw.slice(1, -1);
  };
  const readScalar = () => {
    const char = text[at];
    if (char === '"') return readString();
    for (const [word, value] of [['true', true], ['false', false], ['null', null]]) {
      if (text.startsWith(word, at)) {
        at += word.length;
        return value;
      }
    }
    const end = numberEnd(text, at);
    const raw = text.slice(at, end);
    at = end;
    if (doubleHolds(raw)) return Number(raw);
    exact = true;
    return new ExactNumber(raw);
  };

  // Each open container with the member name its next value goes to.
  const open = [];
  let result;
  const place = (value) => {
    const top = open.at(-1);
    if (!top) result = value;
    else if (Array.isArray(top.container)) top.container.push(value);
    else setMember(top.container, top.key, value);
  };
  for (;;) {
    skipSpaces();
    const top = open.at(-1);
    if (top && !Array.isArray(top.container) && text[at] !== '}') {
      top.key = readString();
      skipSpaces();
      at += 1; // the colon
      skipSpaces();
    }
    const char = text[at];
    if (char === '{' || char === '[') {
      const container = char === '{' ? {} : [];
      place(container);
      open.push({ container, key: null });
      at += 1;
      continue;
    }
    if (char === '}' || char === ']') {
      open.pop();
      at += 1;
    } else {
      place(readScalar());
    }
    skipSpaces();
    if (open.length === 0) break;
    if (text[at] === ',') at += 1;
  }
  if (exact && result !== null && typeof result === 'object') exactRoots.add(result);
  return result;
}

// Parses like JSON.parse, failing with its message for text that is not JSON.
export function parseJson(text) {
  const value = JSON.parse(text);
  return mayHoldInexactNumber(text) ? parseExact(text) : value;
}

export function holdsExactNumbers(value) {
  return exactRoots.has(value);
}

// Writes like JSON.stringify(value, null, space); with `exact`, ExactNumbers go out as their
// own text.
export function stringifyJson(value, space, { exact = false } = {}) {
  if (!exact) return JSON.stringify(value, null, space);
  const marker = `\uE000${Math.random().toString(36).slice(2)}\uE001`;
  const text = JSON.stringify(value, (_, member) => (member instanceof ExactNumber ? `${marker}${member.text}${marker}` : member), space);
  return text.replaceAll(new RegExp(`"${marker}([^"]*)${marker}"`, 'g'), '$1');
}

// The value written out with two-space indentation, numbers exactly as they were read.
export function prettyJson(value) {
  return stringifyJson(value, 2, { exact: holdsExactNumbers(value) || value instanceof ExactNumber });
}

// A deep copy of JSON data that keeps ExactNumbers (structuredClone would make them plain
// objects, and they would be written back as such).
export function copyJson(value) {
  if (Array.isArray(value)) return value.map(copyJson);
  if (value === null || typeof value !== 'object' || value instanceof ExactNumber) return value;
  const copy = {};
  for (const [key, member] of Object.entries(value)) setMember(copy, key, copyJson(member));
  return copy;
}
