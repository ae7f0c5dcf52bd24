// How a response body is shown, one way for every body, small or large: its lines (pretty JSON
// from the index of core/json-lines.js, or the text read line by line as it came), each drawn
// coloured when JSON and up to a cap with a note of the rest; finding text in them.
import { escapeForPattern, escHtml } from './escape.js';
import { highlightJsonText } from './highlight.js';
import { JsonLines } from './json-lines.js';

// Above this many characters a body's lines are made in short tasks and drawn only in sight;
// below, they are made at once and drawn whole.
const LARGE_BODY_CHARS = 512 * 1024;

export function isLargeBody(text) {
  return (text?.length ?? 0) > LARGE_BODY_CHARS;
}

// JSON nested deeper than this is shown as it came: its pretty form would grow with the square
// of its depth (20,000 levels of brackets, 40 KB, would write 800 MB of indentation).
const MAX_SHOWN_DEPTH = 1000;

// A line of megabytes (a long string, a body without line breaks) would take the engine
// seconds to lay out: a line is drawn up to this many characters, and a note tells the rest.
const MAX_LINE_CHARS = 20_000;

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

// The lines of a text shown as it is, read from where each line starts. The same reading as
// JsonLines: count, line(idx), lines(from, to) and json.
export class TextLines {
  constructor(text) {
    this.text = text;
    this.json = false;
    this.lineStarts = lineStartsOf(text);
  }

  get count() {
    return this.lineStarts.length;
  }

  // The end of line idx, before its line break.
  endOf(idx) {
    return idx + 1 < this.lineStarts.length ? this.lineStarts[idx + 1] - 1 : this.text.length;
  }

  line(idx) {
    return this.text.slice(this.lineStarts[idx], this.endOf(idx));
  }

  // Lines from up to `to`, joined by their line breaks.
  lines(from, to) {
    return from < to ? this.text.slice(this.lineStarts[from], this.endOf(to - 1)) : '';
  }
}

// The index of a body's pretty lines, to be built by advance().
export const bodyIndex = (text) => new JsonLines(text, { maxDepth: MAX_SHOWN_DEPTH });

// The lines a body is shown by once its index is through: the pretty lines when it is JSON,
// else the text as it came (not JSON, or nested too deep).
export const shownLines = (index) => (index.state === 'done' ? index : new TextLines(index.text));

// A body's lines made at once, for a body small enough to be read in one go.
export function bodyLines(text) {
  const index = bodyIndex(text);
  index.advance(Infinity);
  return shownLines(index);
}

// The name a copy of the lines is offered under.
export const exportFileName = (lines) => (lines.json ? 'response.json' : 'response.txt');

// The part of a line of `length` characters drawn when at most `max` are: its start, or, when
// a match ({ from, to }) lies beyond that, the part around the match.
export function drawnPart(length, max, match = null) {
  if (length <= max) return { from: 0, to: length };
  const from = match && match.to > max ? Math.min(Math.max(0, match.from - (max >> 1)), length - max) : 0;
  return { from, to: from + max };
}

// The line that holds the character at offset.
export function lineOfOffset(lineStarts, offset) {
  let low = 0;
  let high = lineStarts.length - 1;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if (lineStarts[mid] <= offset) low = mid;
    else high = mid - 1;
  }
  return low;
}

// Where the query occurs in lines from up to `to` of a body's lines, ignoring letter case, in
// order: { line, column, length } each. A query holds no line break, so a match never spans
// two lines.
export function findInLines(lines, query, from, to) {
  if (!query || from >= to) return [];
  const chunk = lines.lines(from, to);
  const starts = lineStartsOf(chunk);
  const pattern = new RegExp(escapeForPattern(query), 'giu');
  const found = [];
  for (let match = pattern.exec(chunk); match; match = pattern.exec(chunk)) {
    if (match[0].length === 0) {
      pattern.lastIndex += 1;
      continue;
    }
    const line = lineOfOffset(starts, match.index);
    found.push({ line: from + line, column: match.index - starts[line], length: match[0].length });
  }
  return found;
}

const counted = (chars) => `${chars.toLocaleString('en-US')} more character${chars === 1 ? '' : 's'}`;

// One line of a body as markup: coloured when the lines are JSON, cut at the cap with a note of
// what is left out, and the part `mark` ({ from, to }) marked when given.
export function lineHtml(text, json, mark = null) {
  const { from: start, to: end } = drawnPart(text.length, MAX_LINE_CHARS, mark);
  const colour = (piece) => (json ? highlightJsonText(piece) : escHtml(piece));
  const before = start > 0 ? `<span class="lt-more">… ${counted(start)} … </span>` : '';
  const after = end < text.length ? `<span class="lt-more"> … ${counted(text.length - end)}</span>` : '';
  const shown = text.slice(start, end);
  if (!mark) return before + colour(shown) + after;
  const from = mark.from - start;
  const to = mark.to - start;
  return `${before}${colour(shown.slice(0, from))}<mark class="lt-match">${escHtml(shown.slice(from, to))}</mark>${colour(shown.slice(to))}${after}`;
}
