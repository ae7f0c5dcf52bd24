// JSON written out pretty, as coloured markup: each token wrapped in a span of its kind. Text
// enters the markup escaped. Pretty JSON never has a token across a line break, so a single
// line is coloured exactly as it is within the whole text.
import { escHtml } from './escape.js';

// A string still open at the end is a long one whose line is drawn in part.
const TOKEN = /("(?:\\u[a-zA-Z0-9]{4}|\\[^u]|[^\\"])*(?:"(?:\s*:)?|$)|\b(?:true|false|null)\b|-?\d+(?:\.\d*)?(?:[eE][+-]?\d+)?)/g;

function tokenClass(token) {
  if (token.startsWith('"')) return /"\s*:$/.test(token) ? 'json-key' : 'json-str';
  if (token === 'true' || token === 'false') return 'json-bool';
  if (token === 'null') return 'json-null';
  return 'json-num';
}

// Pretty JSON text (all of it, or some of its lines) as coloured markup.
export function highlightJsonText(text) {
  let html = '';
  let last = 0;
  for (const match of text.matchAll(TOKEN)) {
    html += escHtml(text.slice(last, match.index));
    html += `<span class="${tokenClass(match[0])}">${escHtml(match[0])}</span>`;
    last = match.index + match[0].length;
  }
  return html + escHtml(text.slice(last));
}
