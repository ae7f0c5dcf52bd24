// A large body prepared for a view that draws only the lines in sight: the text to show (pretty
// JSON when the body is JSON, else the body itself) and where each of its lines starts.
import { parseJson, prettyJson } from './json-text.js';

// Where each line starts, in one typed array grown by doubling: millions of starts never sit
// in a plain array, and the text is walked once.
export function lineStartsOf(text) {
  let starts = new Uint32Array(Math.max(16, text.length >> 5));
  let count = 1;
  for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) {
    if (count === starts.length) {
      const grown = new Uint32Array(starts.length * 2);
      grown.set(starts);
      starts = grown;
    }
    starts[count++] = at + 1;
  }
  return starts.slice(0, count);
}

// { text, json }: the text to show, and whether it is pretty JSON to colour.
export function prettyBody(body) {
  try {
    return { text: prettyJson(parseJson(body)), json: true };
  } catch {
    // Not JSON: shown as it came.
    return { text: body, json: false };
  }
}

// { text, json, lineStarts } of the body.
export function bodyLines(body) {
  const pretty = prettyBody(body);
  return { ...pretty, lineStarts: lineStartsOf(pretty.text) };
}

// The first `count` lines of a text to show, as lines of their own: drawn while the starts of
// millions of lines are still being found and the whole text is on its way to the page.
export function leadingLines({ text, json }, count) {
  let end = -1;
  for (let line = 0; line < count; line += 1) {
    end = text.indexOf('\n', end + 1);
    if (end < 0) return { text, json, lineStarts: lineStartsOf(text) };
  }
  const head = text.slice(0, end);
  return { text: head, json, lineStarts: lineStartsOf(head) };
}

// The text of line idx, without its line break.
export function lineAt(lines, idx) {
  const start = lines.lineStarts[idx];
  const next = idx + 1 < lines.lineStarts.length ? lines.lineStarts[idx + 1] - 1 : lines.text.length;
  return lines.text.slice(start, next);
}

// The line that holds the character at offset.
export function lineOfOffset(lines, offset) {
  let low = 0;
  let high = lines.lineStarts.length - 1;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if (lines.lineStarts[mid] <= offset) low = mid;
    else high = mid - 1;
  }
  return low;
}

const MAX_MATCHES = 100_000;

function escapeForPattern(text) {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

// Where the query occurs in the text, ignoring letter case, in order: at most 100,000 offsets,
// `more` telling that the text holds others beyond them.
export function findAll(text, query) {
  const offsets = [];
  if (!query) return { offsets, more: false };
  const pattern = new RegExp(escapeForPattern(query), 'giu');
  for (let match = pattern.exec(text); match; match = pattern.exec(text)) {
    if (offsets.length === MAX_MATCHES) return { offsets, more: true };
    offsets.push(match.index);
    if (match[0].length === 0) pattern.lastIndex += 1;
  }
  return { offsets, more: false };
}
