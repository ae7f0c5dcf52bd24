// A large body in the response panel: its pretty form made by the formatter off the page's
// thread, shown by a view that draws only the lines in sight, with Ctrl+F to find text in it and
// Ctrl+A then copy for all of it. The record keeps the body once; the formatted form of the body
// shown last is kept here, for copy, export and returning to the tab.
import { findAll } from '../../core/body-lines.js';
import { formatBody } from '../../workers/format-client.js';
import { createLongTextView } from '../widgets/long-text.js';
import { element } from '../widgets/dom.js';
import { store, onChange } from '../../store.js';

const $ = window.jQuery;

let view = null;
// { body, lines } of the body shown last, or of the one being formatted.
let formatted = null;
let search = null;
let allSelected = false;

function closeSearch() {
  search?.box.remove();
  search = null;
}

export function leaveLargeBody() {
  closeSearch();
  view?.destroy();
  view = null;
  $('#res-body').removeClass('long');
}

// The formatted form goes once no open tab holds its body (the tab closed, or sent again and
// got another answer): it is several times the body's size.
function forgetGoneBody() {
  if (formatted && !store.tabs.some((tab) => tab.response?.text === formatted.body)) formatted = null;
}

function linesOf(body) {
  if (formatted?.body !== body) formatted = { body, lines: formatBody(body) };
  return formatted.lines;
}

// The content Copy and Export write for a large body: its pretty form when it is JSON.
export async function largeBodyContent(body) {
  const lines = await linesOf(body);
  return { content: lines.text, fileName: lines.json ? 'response.json' : 'response.txt' };
}

export async function showLargeBody(body) {
  leaveLargeBody();
  const target = document.getElementById('res-body');
  target.classList.add('long');
  target.textContent = 'Formatting…';
  const lines = await linesOf(body);
  // Another body may have been shown meanwhile.
  if (formatted?.body !== body || !target.classList.contains('long')) return;
  view = createLongTextView(target);
  view.show(lines);
}

function showMatch() {
  const { offsets, at, more, query } = search;
  search.count.textContent = offsets.length === 0 ? 'no match' : `${at + 1} of ${offsets.length}${more ? '+' : ''}`;
  if (offsets.length > 0) view.reveal(offsets[at], query.length);
}

function runSearch(query) {
  search.query = query;
  Object.assign(search, findAll(view.text, query), { at: 0 });
  showMatch();
}

function step(by) {
  if (!search.offsets.length) return;
  search.at = (search.at + by + search.offsets.length) % search.offsets.length;
  showMatch();
}

function openSearch() {
  if (!view) return;
  if (search) {
    search.input.select();
    return;
  }
  const box = element('div', 'lt-search');
  const input = element('input');
  input.placeholder = 'Find in body';
  input.spellcheck = false;
  const count = element('span', 'lt-count');
  box.append(input, count);
  document.getElementById('response-panel').append(box);
  search = { box, input, count, query: '', offsets: [], at: 0, more: false };
  $(input).on('input', () => runSearch(input.value));
  $(input).on('keydown', (event) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      step(event.shiftKey ? -1 : 1);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      closeSearch();
    }
  });
  input.focus();
}

// Ctrl+A in the body selects all of it for a copy, though only the lines in sight are drawn.
function onBodyKey(event) {
  if (!view || !(event.ctrlKey || event.metaKey)) return;
  if (event.key === 'a') {
    event.preventDefault();
    allSelected = true;
    const range = document.createRange();
    range.selectNodeContents(event.currentTarget);
    const selection = window.getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
  }
}

function onBodyCopy(event) {
  if (!view || !allSelected) return;
  event.preventDefault();
  event.originalEvent.clipboardData.setData('text/plain', view.text);
}

export function wireLargeBody() {
  onChange('tabs', forgetGoneBody);
  onChange('response', forgetGoneBody);
  const $body = $('#res-body').attr('tabindex', '-1');
  $body.on('keydown', onBodyKey);
  $body.on('copy', onBodyCopy);
  $body.on('mousedown', () => { allSelected = false; });
  $('#response-panel').on('keydown', (event) => {
    if ((event.ctrlKey || event.metaKey) && event.key === 'f') {
      event.preventDefault();
      openSearch();
    }
  });
}
