// A small JSONPath: enough to point at a value in an answer, and no more.
//
//   $                 the whole document
//   .name             a member whose name is letters, digits, _, $ or -
//   ['odd key']       any member, quoted with ' or "; \ escapes the quote and itself
//   [0]               an element of an array, counted from 0
//   [*]  .*           every element of an array, or every member of an object
//
// No filters, slices, unions or recursive descent: a path with them is refused with its reason.
import { ExactNumber } from './json-text.js';

const NAME = /^[A-Za-z0-9_$-]+/;
const INDEX = /^\[(\d+)\]/;

function quotedName(text, at) {
  const quote = text[at + 1];
  let name = '';
  let next = at + 2;
  while (next < text.length && text[next] !== quote) {
    if (text[next] === '\\' && next + 1 < text.length) next += 1;
    name += text[next];
    next += 1;
  }
  if (text[next] !== quote || text[next + 1] !== ']') return null;
  return { name, end: next + 2 };
}

// The steps of a path: { member }, { index } or { wildcard: true }; or { error } when the text
// is no path of this subset.
export function parseJsonPath(text) {
  const path = String(text ?? '').trim();
  if (!path.startsWith('$')) return { error: 'a path starts with $' };
  const steps = [];
  let at = 1;
  while (at < path.length) {
    const rest = path.slice(at);
    if (rest.startsWith('.*')) {
      steps.push({ wildcard: true });
      at += 2;
    } else if (rest.startsWith('[*]')) {
      steps.push({ wildcard: true });
      at += 3;
    } else if (rest[0] === '.') {
      const name = NAME.exec(rest.slice(1));
      if (!name) return { error: `no member name after the dot at ${at + 1}` };
      steps.push({ member: name[0] });
      at += 1 + name[0].length;
    } else if (rest.startsWith("['") || rest.startsWith('["')) {
      const quoted = quotedName(path, at);
      if (!quoted) return { error: `unclosed quoted name at ${at + 1}` };
      steps.push({ member: quoted.name });
      at = quoted.end;
    } else {
      const index = INDEX.exec(rest);
      if (!index) return { error: `unexpected "${rest[0]}" at ${at + 1}` };
      steps.push({ index: Number(index[1]) });
      at += index[0].length;
    }
  }
  return { steps };
}

// An object of the document: a number kept exactly is a value, not an object with members.
const isObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value) && !(value instanceof ExactNumber);

function stepInto(value, step) {
  if (step.wildcard) {
    if (Array.isArray(value)) return value;
    return isObject(value) ? Object.values(value) : [];
  }
  if ('index' in step) return Array.isArray(value) && step.index < value.length ? [value[step.index]] : [];
  if (Array.isArray(value) || !isObject(value) || !Object.hasOwn(value, step.member)) return [];
  return [value[step.member]];
}

// Every value the path reaches in the parsed document, in document order; `wildcard` tells
// whether the path could reach more than one. A member or element that is not there yields
// nothing, never an error.
export function selectJsonPath(document, steps) {
  let values = [document];
  for (const step of steps) values = values.flatMap((value) => stepInto(value, step));
  return { values, wildcard: steps.some((step) => step.wildcard) };
}
