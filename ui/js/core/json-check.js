// JSON bodies as the editor checks and formats them. One pass over the text with the exact
// reader's token rules finds the first fault with its position (the engine's parser names none
// in the app's web view), and the same pass re-indents the text without reading any value, so
// numbers, escapes and repeated member names stay exactly as typed. A variable token standing
// as a whole value (`"id": {{id}}`) is a value here: it becomes one when the request is sent.
import { skipSpace, stringEnd, numberEnd, isDigit } from './json-tokens.js';
import { VARIABLE_TOKEN } from './variables.js';

const WORDS = ['true', 'false', 'null'];
const AT_TOKEN = new RegExp(VARIABLE_TOKEN.source, 'y');

// The end of a variable token at `at`, or -1.
function variableEnd(text, at) {
  AT_TOKEN.lastIndex = at;
  return AT_TOKEN.test(text) ? AT_TOKEN.lastIndex : -1;
}

function describe(text, at) {
  if (at >= text.length) return 'the end of the text';
  const code = text.codePointAt(at);
  if (code < 0x20) return `control character U+${code.toString(16).toUpperCase().padStart(4, '0')}`;
  return `'${String.fromCodePoint(code)}'`;
}

// Where and why the string starting at `at` is not one.
function stringFault(text, at) {
  for (let next = at + 1; next < text.length; next += 1) {
    const code = text.charCodeAt(next);
    if (code === 0x0a || code === 0x0d) return { at, to: next, message: 'Unterminated string: a line break inside one is written \\n' };
    if (code < 0x20) return { at: next, message: `Bad ${describe(text, next)} in string: write it escaped` };
    if (code === 0x5c) {
      const escaped = text[next + 1] ?? '';
      if (escaped === 'u') {
        if (!/^[0-9a-fA-F]{4}$/.test(text.slice(next + 2, next + 6))) return { at: next, to: next + 2, message: 'Bad escape: \\u takes four hex digits' };
        next += 5;
      } else if (escaped === '' || !'"\\/bfnrt'.includes(escaped)) {
        return { at: next, to: next + 2, message: `Bad escape \\${escaped} in string` };
      } else {
        next += 1;
      }
    }
  }
  return { at, to: text.length, message: 'Unterminated string' };
}

// The end of the scalar at `at` (string, number, literal or variable token), or -1. No
// object is made on the way: the editor runs this over a megabyte at a pause in typing, and
// garbage left then is collected during the next keys' frames.
function scalarEnd(text, at) {
  const code = text.charCodeAt(at);
  if (code === 0x22) return stringEnd(text, at);
  if (code === 0x2d || isDigit(code)) {
    const end = numberEnd(text, at);
    return end < 0 || isDigit(text.charCodeAt(end)) ? -1 : end;
  }
  for (const word of WORDS) if (text.startsWith(word, at)) return at + word.length;
  if (code === 0x7b && text.charCodeAt(at + 1) === 0x7b) return variableEnd(text, at);
  return -1;
}

// Why the text at `at` is no scalar: { at, to?, message }.
function scalarFault(text, at) {
  const code = text.charCodeAt(at);
  if (code === 0x22) return stringFault(text, at);
  if (code === 0x2d || isDigit(code)) {
    const end = numberEnd(text, at);
    if (end < 0) return { at, message: `Bad number ${describe(text, at)}` };
    // A leading zero followed by more digits reads as a number then junk.
    return { at: end, message: 'A number cannot have leading zeros' };
  }
  if (at >= text.length) return { at, message: 'Unexpected end of text: a value was expected' };
  return { at, message: `Unexpected ${describe(text, at)}: a value was expected` };
}

// Walks the text's tokens, giving each to `emit(kind, from, to, depth)`: kind is one of
// { } [ ] : , or 'value'. Returns null for JSON (tokens allowed), else the first fault,
// { from, to, message }, 0-based offsets into the text.
function walk(text, emit) {
  const open = []; // '{' or '['
  let at = skipSpace(text, 0);
  let expect = 'value'; // value | key | after-value
  const fault = (where, message, to = where + 1) => ({ from: where, to: Math.min(Math.max(to, where), text.length), message });
  const scalarFaultAt = (where) => {
    const found = scalarFault(text, where);
    return fault(found.at, found.message, found.to);
  };
  for (;;) {
    if (expect === 'value') {
      const code = text.charCodeAt(at);
      if (code === 0x7b && variableEnd(text, at) < 0) {
        emit('{', at, at + 1, open.length);
        open.push('{');
        at = skipSpace(text, at + 1);
        if (text.charCodeAt(at) === 0x7d) {
          open.pop();
          emit('}', at, at + 1, open.length);
          at += 1;
          expect = 'after-value';
        } else {
          expect = 'key';
        }
        continue;
      }
      if (code === 0x5b) {
        emit('[', at, at + 1, open.length);
        open.push('[');
        at = skipSpace(text, at + 1);
        if (text.charCodeAt(at) === 0x5d) {
          open.pop();
          emit(']', at, at + 1, open.length);
          at += 1;
          expect = 'after-value';
        }
        continue;
      }
      if (code === 0x5d && expect === 'value' && open.at(-1) === '[') return fault(at, 'A trailing comma is not allowed before \']\'');
      const end = scalarEnd(text, at);
      if (end < 0) return scalarFaultAt(at);
      emit('value', at, end, open.length);
      at = end;
      expect = 'after-value';
    } else if (expect === 'key') {
      const code = text.charCodeAt(at);
      if (code === 0x7d) return fault(at, 'A trailing comma is not allowed before \'}\'');
      if (code !== 0x22) return fault(at, `Expected a member name in double quotes, found ${describe(text, at)}`);
      const end = scalarEnd(text, at);
      if (end < 0) return scalarFaultAt(at);
      emit('key', at, end, open.length);
      at = skipSpace(text, end);
      if (text.charCodeAt(at) !== 0x3a) return fault(at, `Expected ':' after the member name, found ${describe(text, at)}`);
      emit(':', at, at + 1, open.length);
      at = skipSpace(text, at + 1);
      expect = 'value';
      continue;
    } else {
      at = skipSpace(text, at);
      const inside = open.at(-1);
      if (!inside) {
        if (at < text.length) return fault(at, `Unexpected ${describe(text, at)} after the JSON value`);
        return null;
      }
      const close = inside === '{' ? 0x7d : 0x5d;
      const code = text.charCodeAt(at);
      if (code === 0x2c) {
        emit(',', at, at + 1, open.length);
        at = skipSpace(text, at + 1);
        expect = inside === '{' ? 'key' : 'value';
        continue;
      }
      if (code === close) {
        open.pop();
        emit(inside === '{' ? '}' : ']', at, at + 1, open.length);
        at += 1;
        continue;
      }
      const what = inside === '{' ? 'after a member' : 'after an element';
      return fault(at, `Expected ',' or '${String.fromCharCode(close)}' ${what}, found ${describe(text, at)}`);
    }
    at = skipSpace(text, at);
  }
}

// The first fault of a JSON body, { from, to, message }, or null when it is JSON (variable
// tokens allowed). A body of nothing but white space is no fault: nothing is sent.
export function jsonProblem(text) {
  const source = String(text ?? '');
  if (skipSpace(source, 0) >= source.length) return null;
  return walk(source, () => {});
}

// The body re-indented with two spaces, or { problem } when it is not JSON. Only white space
// outside strings changes.
export function formatJsonBody(text) {
  const source = String(text ?? '');
  if (skipSpace(source, 0) >= source.length) return { text: source };
  const parts = [];
  const newline = (depth) => `\n${'  '.repeat(depth)}`;
  let last = null;
  const problem = walk(source, (kind, from, to, depth) => {
    const token = source.slice(from, to);
    const closing = kind === '}' || kind === ']';
    if (closing ? last !== '{' && last !== '[' : last === '{' || last === '[' || last === ',') parts.push(newline(depth));
    parts.push(kind === ':' ? ': ' : token);
    last = kind;
  });
  return problem ? { problem } : { text: parts.join('') };
}
