// A large body in the response panel: its pretty form made by the formatter off the page's
// thread, shown by a view that draws only the lines in sight (the first screen as soon as it is
// known, then the whole), with Ctrl+F to find text in it and Ctrl+A then copy for all of it.
// The record keeps the body once; the formatted form of the body shown last is kept here, for
// copy, export and returning to the tab.
import { findAll } from '../../core/body-lines.js';
import { formatBody } from '../../workers/format-client.js';
import { createLongTextView } from '../widgets/long-text.js';
import { element } from '../widgets/dom.js';
import { store, onChange } from '../../store.js';

const $ = window.jQuery;

let view = null;
// Whether the view shows the whole body, not only its first screen.
let complete = false;
// { body, first, lines, stop } of the body shown last, or of the one being formatted: `first`
// holds the first screen's lines once known, `lines` the promise of all of them.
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
  complete = false;
  $('#res-body').removeClass('long');
}

// Lets go of the formatted form, stopping its formatting if still under way: it is several
// times the body's size.
function forgetFormatted() {
  formatted?.stop();
  formatted = null;
}

// The formatted form goes once no open tab holds its body (the tab closed, or sent again and
// got another answer).
function forgetGoneBody() {
  if (formatted && !store.tabs.some((tab) => tab.response?.text === formatted.body)) forgetFormatted();
}

const bodyElement = () => document.getElementById('res-body');

// Whether the panel is waiting to show this formatting.
const awaited = (entry) => formatted === entry && bodyElement().classList.contains('long');

function showFirstScreen(entry) {
  if (!awaited(entry) || view || !entry.first) return;
  view = createLongTextView(bodyElement());
  view.show(entry.first);
}

// Only one body is formatted at a time: the one shown last. Switching between tabs that hold
// large bodies stops the formatting left behind.
function formattingOf(body) {
  if (formatted?.body !== body) {
    forgetFormatted();
    const entry = { body, first: null };
    Object.assign(entry, formatBody(body, (first) => {
      entry.first = first;
      showFirstScreen(entry);
    }));
    formatted = entry;
  }
  return formatted;
}

// The content Copy and Export write for a large body: its pretty form when it is JSON. Null
// when another body was shown before it was ready.
export async function largeBodyContent(body) {
  const lines = await formattingOf(body).lines;
  if (!lines) return null;
  return { content: lines.text, fileName: lines.json ? 'response.json' : 'response.txt' };
}

export async function showLargeBody(body) {
  leaveLargeBody();
  const target = bodyElement();
  target.classList.add('long');
  target.textContent = 'Formatting…';
  const entry = formattingOf(body);
  showFirstScreen(entry);
  const lines = await entry.lines;
  // Another body may have been shown meanwhile.
  if (!lines || !awaited(entry)) return;
  if (view) {
    view.update(lines);
  } else {
    view = createLongTextView(target);
    view.show(lines);
  }
  complete = true;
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
  if (!view || !complete) return;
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
    // Until the whole body is in, there is nothing whole to select.
    if (!complete) return;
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
