// The lines of a JSON text written out pretty, made on demand from the text as it came. One
// pass over the text checks it is JSON and notes where each pretty line begins and how deep it
// sits; a line is then written from that place when it is wanted. A body of tens of megabytes
// is never parsed into values nor held a second time as pretty text, which would take several
// times its size. The lines are those of the parse-and-write path (json-text.js) character for
// character, members moved where that path moves them.
import { doubleHolds } from './json-text.js';
import { isDigit, skipSpace, stringEnd, numberEnd } from './json-tokens.js';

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

const LITERALS = ['true', 'false', 'null'];
// Deeper than this, the depth no longer fits the index.
const MAX_DEPTH = 0x7fff;
const MAX_ARRAY_INDEX = 4294967294;
const BLOCK_BITS = 16;
const BLOCK_SIZE = 1 << BLOCK_BITS;
const BLOCK_MASK = BLOCK_SIZE - 1;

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
  for (let code = text.charCodeAt(next); code !== QUOTE && next < text.length; code = text.charCodeAt(next)) {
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

// A member's name as its key (equal names, equal keys; a name written with escapes is read
// first) and its value as an array index, or -1, into `name`.
const name = { key: 0, index: -1 };

function readName(text, start, end) {
  const key = hashOf(text, start + 1, end - 1);
  if (key < 0) {
    const decoded = JSON.parse(text.slice(start, end));
    name.key = hashOf(decoded, 0, decoded.length, false);
    name.index = arrayIndexOf(decoded);
    return;
  }
  const first = text.charCodeAt(start + 1);
  const length = end - start - 2;
  name.key = key;
  name.index = isDigit(first) && length <= 10 && (first !== 0x30 || length === 1) ? arrayIndexOf(text.slice(start + 1, end - 1)) : -1;
}

const nameAt = (text, start) => JSON.parse(text.slice(start, stringEnd(text, start)));

const VALUE = 0;
const MEMBER = 1;
const AFTER = 2;
// A line's mark: its depth, and whether a comma ends it.
const COMMA_MARK = 0x8000;
const DEPTH_MASK = 0x7fff;

// The index of a JSON text's pretty lines, built a piece at a time by advance(): where each
// line's first token starts in the text, its depth and whether a comma ends it. Members are
// put in the order the parse path gives them when their object closes: a name given again
// keeps its first place with its last value, and names that are array indices come first, in
// order.
export class JsonLines {
  // `maxDepth`: deeper than this, the text is 'deep' (never more than the index holds).
  constructor(text, { maxDepth = MAX_DEPTH } = {}) {
    this.text = text;
    this.json = true;
    this.maxDepth = Math.min(maxDepth, MAX_DEPTH);
    this.at = 0;
    this.expect = VALUE;
    // Open containers, innermost last: null for an array, an object's members so far.
    this.open = [];
    // Objects' frames by depth, used again.
    this.frames = [];
    // Where each line starts and its mark, in blocks of a fixed size: millions of lines never
    // sit in plain arrays, and the index grows without copying itself.
    this.starts = [];
    this.marks = [];
    this.found = 0;
    this.state = 'more';
  }

  // Lines that can be written: while the pass goes on, the last line found may not be checked
  // to its end yet, and members of an object still open may move when it closes.
  get count() {
    return this.state === 'done' ? this.found : Math.max(0, this.found - 1);
  }

  startOf(line) {
    return this.starts[line >> BLOCK_BITS][line & BLOCK_MASK];
  }

  markOf(line) {
    return this.marks[line >> BLOCK_BITS][line & BLOCK_MASK];
  }

  put(line, start, mark) {
    const block = line >> BLOCK_BITS;
    if (block === this.starts.length) {
      this.starts.push(new Uint32Array(BLOCK_SIZE));
      this.marks.push(new Uint16Array(BLOCK_SIZE));
    }
    this.starts[block][line & BLOCK_MASK] = start;
    this.marks[block][line & BLOCK_MASK] = mark;
  }

  addLine(at, depth) {
    this.put(this.found, at, depth);
    this.found += 1;
  }

  setComma(line, comma) {
    const mark = this.markOf(line) & DEPTH_MASK;
    this.marks[line >> BLOCK_BITS][line & BLOCK_MASK] = comma ? mark | COMMA_MARK : mark;
  }

  // Goes on through about `budget` more characters of the text (a string token is taken
  // whole). 'more' while there is text left; then 'done', 'invalid' when the text is not JSON,
  // or 'deep' when it nests deeper than the index takes.
  advance(budget) {
    const stop = this.at + budget;
    // The end of the text is always reached within the budget that gets there.
    while (this.state === 'more' && (this.at < stop || this.at >= this.text.length)) this.state = this.step();
    if (this.state === 'more') return this.state;
    // What the pass knew of objects is no longer needed: a large object's members would stay.
    this.open = [];
    this.frames = [];
    if (this.state !== 'done') {
      this.starts = [];
      this.marks = [];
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
        this.setComma(this.found - 1, true);
        this.at += 1;
        this.expect = top ? MEMBER : VALUE;
        return 'more';
      }
      if (code !== (top ? CLOSE_OBJECT : CLOSE_ARRAY)) return 'invalid';
      if (top?.reorder) this.reorder(top);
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
      this.addMember(top, at, end);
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
      if (open.length === this.maxDepth) return 'deep';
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
  // millions of objects. Its members (the first `members` of its lists): the line each begins
  // on, its name's array index, and the member that first gave its name; the first member for
  // each key, and for each name whose key an earlier, different name has.
  objectFrame(depth) {
    this.frames[depth] ??= { lines: [], indexes: [], firsts: [], byKey: new Map(), byName: new Map() };
    const frame = this.frames[depth];
    frame.members = 0;
    frame.byKey.clear();
    frame.byName.clear();
    frame.named = false;
    frame.lastIndex = -1;
    frame.reorder = false;
    return frame;
  }

  // The member that first gave the name running from start to end, or `member` when it is new.
  firstWithName(frame, start, end, member) {
    const { text } = this;
    const first = frame.byKey.get(name.key);
    if (first === undefined) {
      frame.byKey.set(name.key, member);
      return member;
    }
    const given = nameAt(text, start);
    if (nameAt(text, this.startOf(frame.lines[first])) === given) return first;
    // Two names, one key: such names are told apart by their text.
    if (!frame.byName.has(given)) frame.byName.set(given, member);
    return frame.byName.get(given);
  }

  // Notes the member whose name runs from start to end, and whether its object's members will
  // move.
  addMember(frame, start, end) {
    readName(this.text, start, end);
    const member = frame.members;
    const first = this.firstWithName(frame, start, end, member);
    const { index } = name;
    if (first !== member) frame.reorder = true;
    else if (index < 0) frame.named = true;
    else if (frame.named || index <= frame.lastIndex) frame.reorder = true;
    else frame.lastIndex = index;
    frame.lines[member] = this.found;
    frame.indexes[member] = index;
    frame.firsts[member] = first;
    frame.members += 1;
  }

  // The lines of an object about to close, its members put in the parse path's order: each
  // name at its first place with its last value, array indices first and in order.
  reorder({ lines, indexes, firsts, members }) {
    const from = lines[0];
    // Each name's first member, in order, and the member that gives its value: the last.
    const named = [];
    const lastOf = new Map();
    for (let member = 0; member < members; member += 1) {
      if (firsts[member] === member) named.push(member);
      lastOf.set(firsts[member], member);
    }
    const order = [
      ...named.filter((member) => indexes[member] >= 0).sort((one, other) => indexes[one] - indexes[other]),
      ...named.filter((member) => indexes[member] < 0),
    ].map((member) => lastOf.get(member));
    const starts = new Uint32Array(this.found - from);
    const marks = new Uint16Array(this.found - from);
    for (let line = from; line < this.found; line += 1) {
      starts[line - from] = this.startOf(line);
      marks[line - from] = this.markOf(line);
    }
    let next = from;
    for (const member of order) {
      const end = member + 1 < members ? lines[member + 1] : from + starts.length;
      for (let line = lines[member]; line < end; line += 1) this.put(next++, starts[line - from], marks[line - from]);
      this.setComma(next - 1, member !== order.at(-1));
    }
    this.found = next;
  }

  // Line idx as the writer gives it, without its line break.
  line(idx) {
    const { text } = this;
    let at = this.startOf(idx);
    const mark = this.markOf(idx);
    const comma = mark & COMMA_MARK ? ',' : '';
    let shown = indentOf(mark & DEPTH_MASK);
    let code = text.charCodeAt(at);
    if (code === QUOTE) {
      // A member's name, or a string in an array.
      at = writeString(text, at);
      shown += written.text;
      const colon = skipSpace(text, at);
      if (text.charCodeAt(colon) !== COLON) return shown + comma;
      shown += ': ';
      at = skipSpace(text, colon + 1);
      code = text.charCodeAt(at);
    }
    if (code === CLOSE_OBJECT || code === CLOSE_ARRAY) return shown + text[at] + comma;
    if (code === OPEN_OBJECT || code === OPEN_ARRAY) {
      // An opening bracket ends its line; an empty container is written whole.
      if (text.charCodeAt(skipSpace(text, at + 1)) !== code + 2) return shown + text[at];
      return shown + (code === OPEN_OBJECT ? '{}' : '[]') + comma;
    }
    writeScalar(text, at);
    return shown + written.text + comma;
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
