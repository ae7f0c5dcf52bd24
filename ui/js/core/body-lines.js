// Lines of a large body for a view that draws only the lines in sight: text that is not JSON
// read line by line as it came, finding text in a body's lines, and the part of a very long
// line that is drawn. (JSON's lines are core/json-lines.js.)
import { escapeForPattern } from './escape.js';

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
