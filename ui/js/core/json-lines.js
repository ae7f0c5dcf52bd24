// The lines of a JSON text written out pretty, made on demand from the text as it came. One
// pass over the text checks it is JSON and notes where each pretty line begins and how deep it
// sits; a line is then written from that place when it is wanted. A body of tens of megabytes
// is never parsed into values nor held a second time as pretty text, which would take several
// times its size. The lines are those of the parse-and-write path (json-text.js) character for
// character; where that path would move members (a name given twice, names that are array
// indices out of order), the pass says so and the caller takes that path instead.
import { doubleHolds } from './json-text.js';

const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const COMMA = 0x2c;
const COLON = 0x3a;
const OPEN_OBJECT = 0x7b;
const CLOSE_OBJECT = 0x7d;
const OPEN_ARRAY = 0x5b;
const CLOSE_ARRAY = 0x5d;
const MINUS = 0x2d;
const PLUS = 0x2b;
const POINT = 0x2e;

const isSpace = (code) => code === 0x20 || code === 0x0a || code === 0x0d || code === 0x09;
const isDigit = (code) => code >= 0x30 && code <= 0x39;
const isHex = (code) => isDigit(code) || (code >= 0x41 && code <= 0x46) || (code >= 0x61 && code <= 0x66);
const ESCAPED = new Set([QUOTE, BACKSLASH, 0x2f, 0x62, 0x66, 0x6e, 0x72, 0x74]);
const LITERALS = ['true', 'false', 'null'];
// Deeper than this, the depth no longer fits the index; the parse path's writer gives up long
// before it.
const MAX_DEPTH = 0xffff;
const MAX_ARRAY_INDEX = 4294967294;
const BLOCK_BITS = 16;
const BLOCK_SIZE = 1 << BLOCK_BITS;
const BLOCK_MASK = BLOCK_SIZE - 1;

function skipSpace(text, at) {
  let next = at;
  while (isSpace(text.charCodeAt(next))) next += 1;
  return next;
}

// The end of the string token starting at `at`, or -1 when it is not one.
function stringEnd(text, at) {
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

function digitsEnd(text, at) {
  let next = at;
  while (isDigit(text.charCodeAt(next))) next += 1;
  return next;
}

// The end of the number token starting at `at`, or -1 when it is not one.
function numberEnd(text, at) {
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

// The end of the scalar value starting at `at` (string, number, true, false, null), or -1.
function scalarEnd(text, at) {
  const code = text.charCodeAt(at);
  if (code === QUOTE) return stringEnd(text, at);
  if (code === MINUS || isDigit(code)) return numberEnd(text, at);
  for (const word of LITERALS) if (text.startsWith(word, at)) return at + word.length;
  return -1;
}

// The writer's form of a value token, made where a line is written. The text is known to be
// JSON by then, so tokens are only measured, not checked again. Each answers the token's end
// and leaves its written form in `written`.
const written = { text: '' };

// A string: as it came, unless it holds escapes or surrogates, which the writer spells its own
// way.
function writeString(text, at) {
  let plain = true;
  let next = at + 1;
  for (let code = text.charCodeAt(next); code !== QUOTE; code = text.charCodeAt(next)) {
    if (code === BACKSLASH) {
      plain = false;
      next += 1;
    } else if (code >= 0xd800 && code <= 0xdfff) {
      plain = false;
    }
    next += 1;
  }
  const token = text.slice(at, next + 1);
  written.text = plain ? token : JSON.stringify(JSON.parse(token));
  return next + 1;
}

// A number: the double's own text where a double holds it, else its digits as they came. An
// integer of up to fifteen digits without a leading zero is written as it came.
function writeNumber(text, at) {
  let next = at;
  let integer = true;
  for (let code = text.charCodeAt(next); isDigit(code) || code === MINUS || code === PLUS || code === POINT || code === 0x65 || code === 0x45; code = text.charCodeAt(next)) {
    if (!isDigit(code) && !(code === MINUS && next === at)) integer = false;
    next += 1;
  }
  const token = text.slice(at, next);
  const digitsFrom = token.charCodeAt(0) === MINUS ? 1 : 0;
  const canonical = integer && token.length <= 15 && (token.charCodeAt(digitsFrom) !== 0x30 || token.length === 1);
  if (canonical) written.text = token;
  else written.text = doubleHolds(token) ? String(Number(token)) : token;
  return next;
}

function writeScalar(text, at) {
  const code = text.charCodeAt(at);
  if (code === QUOTE) return writeString(text, at);
  if (code === MINUS || isDigit(code)) return writeNumber(text, at);
  written.text = code === 0x74 ? 'true' : code === 0x66 ? 'false' : 'null';
  return at + written.text.length;
}

// Two 26-bit hashes of characters side by side: exact in a double, so the names seen in an
// object are a Set of numbers, not of strings made for it. With `raw`, the characters are a
// name as written, and -1 tells that it holds an escape.
function hashOf(text, from, to, raw = true) {
  let low = 0;
  let high = 0;
  for (let at = from; at < to; at += 1) {
    const code = text.charCodeAt(at);
    if (raw && code === BACKSLASH) return -1;
    low = (Math.imul(low, 31) + code) & 0x3ffffff;
    high = (Math.imul(high, 257) + code + 1) & 0x3ffffff;
  }
  return high * 0x4000000 + low;
}

const arrayIndexOf = (name) => (/^(?:0|[1-9][0-9]{0,9})$/.test(name) && Number(name) <= MAX_ARRAY_INDEX ? Number(name) : -1);

// The key of a member's name (equal names, equal keys; a name written with escapes is read
// first), and its value as an array index or -1, into `frame`.
function readName(frame, text, start, end) {
  const key = hashOf(text, start + 1, end - 1);
  if (key < 0) {
    const name = JSON.parse(text.slice(start, end));
    frame.key = hashOf(name, 0, name.length, false);
    frame.index = arrayIndexOf(name);
    return;
  }
  const first = text.charCodeAt(start + 1);
  const length = end - start - 2;
  frame.key = key;
  frame.index = isDigit(first) && length <= 10 && (first !== 0x30 || length === 1) ? arrayIndexOf(text.slice(start + 1, end - 1)) : -1;
}

// What the parse path would do with the members of one object: a name given again keeps its
// first place with its last value, and names that are array indices come first, in order. Two
// names with the same key are taken for the same name: at worst, the parse path is taken for
// nothing.
function movesMembers(frame, text, start, end) {
  readName(frame, text, start, end);
  const { names, key, index } = frame;
  if (names.has(key)) return true;
  names.add(key);
  if (index < 0) {
    frame.named = true;
    return false;
  }
  if (frame.named || index <= frame.lastIndex) return true;
  frame.lastIndex = index;
  return false;
}

const VALUE = 0;
const MEMBER = 1;
const AFTER = 2;

// The index of a JSON text's pretty lines, built a piece at a time by advance(): where each
// line's first token starts in the text, and its depth.
export class JsonLines {
  constructor(text) {
    this.text = text;
    this.json = true;
    this.at = 0;
    this.expect = VALUE;
    // Open containers, innermost last: null for an array, the names seen so far for an object.
    this.open = [];
    // Objects' frames by depth, used again.
    this.frames = [];
    // Where each line starts and its depth, in blocks of a fixed size: millions of lines
    // never sit in plain arrays, and the index grows without copying itself.
    this.starts = [];
    this.depths = [];
    this.found = 0;
    this.state = 'more';
  }

  // Lines that can be written: while the pass goes on, the last line found may not be checked
  // to its end yet.
  get count() {
    return this.state === 'done' ? this.found : Math.max(0, this.found - 1);
  }

  addLine(at, depth) {
    const block = this.found >> BLOCK_BITS;
    if (block === this.starts.length) {
      this.starts.push(new Uint32Array(BLOCK_SIZE));
      this.depths.push(new Uint16Array(BLOCK_SIZE));
    }
    this.starts[block][this.found & BLOCK_MASK] = at;
    this.depths[block][this.found & BLOCK_MASK] = depth;
    this.found += 1;
  }

  // Goes on through about `budget` more characters of the text (a string token is taken
  // whole). 'more' while there is text left; then 'done', 'invalid' when the text is not JSON,
  // or 'moved' when the parse path would order the members differently or the text nests too
  // deep for the index.
  advance(budget) {
    const stop = this.at + budget;
    // The end of the text is always reached within the budget that gets there.
    while (this.state === 'more' && (this.at < stop || this.at >= this.text.length)) this.state = this.step();
    if (this.state !== 'done' && this.state !== 'more') {
      this.starts = [];
      this.depths = [];
      this.found = 0;
    }
    return this.state;
  }

  // One token, or the end of the text.
  step() {
    const { text, open } = this;
    this.at = skipSpace(text, this.at);
    const at = this.at;
    const code = text.charCodeAt(at);
    const top = open.at(-1);
    if (this.expect === AFTER) {
      if (open.length === 0) return at === text.length ? 'done' : 'invalid';
      if (code === COMMA) {
        this.at += 1;
        this.expect = top ? MEMBER : VALUE;
        return 'more';
      }
      if (code !== (top ? CLOSE_OBJECT : CLOSE_ARRAY)) return 'invalid';
      open.pop();
      this.addLine(at, open.length);
      this.at += 1;
      return 'more';
    }
    if (this.expect === MEMBER) {
      const end = code === QUOTE ? stringEnd(text, at) : -1;
      if (end < 0) return 'invalid';
      const colon = skipSpace(text, end);
      if (text.charCodeAt(colon) !== COLON) return 'invalid';
      if (movesMembers(top, text, at, end)) return 'moved';
      this.addLine(at, open.length);
      this.at = colon + 1;
      this.expect = VALUE;
      return 'more';
    }
    // A value: it begins a line of its own unless it follows a member's name.
    if (top === undefined || top === null) this.addLine(at, open.length);
    return this.value(at, code);
  }

  value(at, code) {
    const { text, open } = this;
    this.expect = AFTER;
    if (code === OPEN_OBJECT || code === OPEN_ARRAY) {
      const inside = skipSpace(text, at + 1);
      const close = code === OPEN_OBJECT ? CLOSE_OBJECT : CLOSE_ARRAY;
      // An empty container stays on its line.
      if (text.charCodeAt(inside) === close) {
        this.at = inside + 1;
        return 'more';
      }
      if (open.length === MAX_DEPTH) return 'moved';
      open.push(code === OPEN_OBJECT ? this.objectFrame(open.length) : null);
      this.at = at + 1;
      this.expect = code === OPEN_OBJECT ? MEMBER : VALUE;
      return 'more';
    }
    const end = scalarEnd(text, at);
    if (end < 0) return 'invalid';
    this.at = end;
    return 'more';
  }

  // What is known of an open object: kept for each depth and used again, as a body may hold
  // millions of objects.
  objectFrame(depth) {
    this.frames[depth] ??= { names: new Set(), named: false, lastIndex: -1, key: 0, index: -1 };
    const frame = this.frames[depth];
    frame.names.clear();
    frame.named = false;
    frame.lastIndex = -1;
    return frame;
  }

  // Line idx as the writer gives it, without its line break.
  line(idx) {
    const { text } = this;
    let at = this.starts[idx >> BLOCK_BITS][idx & BLOCK_MASK];
    let shown = indentOf(this.depths[idx >> BLOCK_BITS][idx & BLOCK_MASK]);
    let code = text.charCodeAt(at);
    if (code === QUOTE) {
      // A member's name, or a string in an array.
      at = writeString(text, at);
      shown += written.text;
      const colon = skipSpace(text, at);
      if (text.charCodeAt(colon) !== COLON) return this.withComma(shown, at);
      shown += ': ';
      at = skipSpace(text, colon + 1);
      code = text.charCodeAt(at);
    }
    if (code === CLOSE_OBJECT || code === CLOSE_ARRAY) return this.withComma(shown + text[at], at + 1);
    if (code === OPEN_OBJECT || code === OPEN_ARRAY) {
      const inside = skipSpace(text, at + 1);
      // An opening bracket ends its line; an empty container is written whole.
      if (text.charCodeAt(inside) !== code + 2) return shown + text[at];
      return this.withComma(shown + (code === OPEN_OBJECT ? '{}' : '[]'), inside + 1);
    }
    at = writeScalar(text, at);
    return this.withComma(shown + written.text, at);
  }

  // The line so far, with the comma that follows its last token, if one does.
  withComma(shown, at) {
    return this.text.charCodeAt(skipSpace(this.text, at)) === COMMA ? `${shown},` : shown;
  }

  // Lines from up to `to`, joined by line breaks.
  lines(from, to) {
    const pieces = [];
    for (let idx = from; idx < to; idx += 1) pieces.push(this.line(idx));
    return pieces.join('\n');
  }
}

const indents = [''];
function indentOf(depth) {
  while (indents.length <= depth) indents.push(`${indents.at(-1)}  `);
  return indents[depth];
}
