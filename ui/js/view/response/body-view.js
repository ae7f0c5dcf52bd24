// The body in the response panel, small or large, shown one way: its lines made by the
// formatter (a small body's at once, a large one's in short tasks) and drawn by the long-text
// view (whole when they are few, else only the lines in sight: the first screen as soon as it is
// known, more as they are found), with Ctrl+F to find text in it and Ctrl+A then copy for all of
// it. The record keeps the body once; the lines of the body shown last are kept here, for copy,
// export and returning to the tab, so a body is read once however often it is copied.
import { isLargeBody, exportFileName } from '../../core/body-lines.js';
import { formatBody, searchLines, wholeText } from './formatting.js';
import { createLongTextView } from '../widgets/long-text.js';
import { element } from '../widgets/dom.js';
import { store, onChange } from '../../store.js';

const $ = window.jQuery;

let view = null;
// The formatting the panel shows or waits for, or null.
let shown = null;
// Whether the view shows the whole body, not only the lines found so far.
let complete = false;
// { body, found, lines, stop } of the body shown last, or of the one being formatted: `found`
// holds the lines found so far once some are, `lines` the promise of all of them.
let formatted = null;
let search = null;
let allSelected = false;

function closeSearch() {
  search?.stop();
  search?.box.remove();
  search = null;
}

export function leaveBody() {
  closeSearch();
  view?.destroy();
  view = null;
  shown = null;
  complete = false;
}

// Lets go of the body's lines, stopping their making if still under way.
function forgetFormatted() {
  formatted?.stop();
  formatted = null;
}

// The lines go once no open tab holds their body (the tab closed, or sent again and got
// another answer).
function forgetGoneBody() {
  if (formatted && !store.tabs.some((tab) => tab.response?.text === formatted.body)) forgetFormatted();
}

const bodyElement = () => document.getElementById('res-body');

// The lines found so far: all of a small body, or the first screen of a large one, then more
// of it as the formatter finds it.
function showFound(entry) {
  if (shown !== entry || !entry.found) return;
  if (view) {
    view.update(entry.found);
    return;
  }
  view = createLongTextView(bodyElement());
  view.show(entry.found, { asWhole: !isLargeBody(entry.body) });
}

// Only one body is formatted at a time: the one shown last. Switching between tabs that hold
// large bodies stops the formatting left behind.
function formattingOf(body) {
  if (formatted?.body !== body) {
    forgetFormatted();
    const entry = { body };
    Object.assign(entry, formatBody(body, (found) => {
      entry.found = found;
      showFound(entry);
    }));
    entry.lines.then((lines) => {
      if (lines) entry.found = lines;
    });
    formatted = entry;
  }
  return formatted;
}

// The content Copy and Export write: the pretty form when the body is JSON, else the text as
// it came. Null when another body was shown before it was ready.
export async function bodyContent(body) {
  const lines = await formattingOf(body).lines;
  if (!lines) return null;
  return { content: await wholeText(lines), fileName: exportFileName(lines) };
}

export async function showBody(body) {
  leaveBody();
  const entry = formattingOf(body);
  shown = entry;
  if (entry.found) showFound(entry);
  else bodyElement().textContent = 'Formatting…';
  const lines = await entry.lines;
  // Another body may have been shown meanwhile.
  if (!lines || shown !== entry) return;
  entry.found = lines;
  showFound(entry);
  complete = true;
}

// The count reads "3 of 120" once the search is through, "3 of 120…" while it goes on.
function showCount() {
  const { matches, at, more, done } = search;
  if (matches.length === 0) search.count.textContent = done ? 'no match' : 'searching…';
  else search.count.textContent = `${at + 1} of ${matches.length}${more ? '+' : ''}${done ? '' : '…'}`;
}

function showMatch() {
  showCount();
  if (search.matches.length > 0) view.reveal(search.matches[search.at]);
}

function runSearch(query) {
  search.stop();
  Object.assign(search, { matches: [], at: 0, more: false, done: !query, stop() {} });
  showMatch();
  if (!query) return;
  let revealed = false;
  search.stop = searchLines(formatted.found, query, ({ matches, done, more }) => {
    Object.assign(search, { matches, done, more });
    // The first match is shown as soon as it is found; later ones only change the count.
    if (revealed || matches.length === 0) {
      showCount();
    } else {
      revealed = true;
      showMatch();
    }
  });
}

function step(by) {
  if (!search.matches.length) return;
  search.at = (search.at + by + search.matches.length) % search.matches.length;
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
  search = { box, input, count, matches: [], at: 0, more: false, done: true, stop() {} };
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

// Ctrl+A in the body selects all of it for a copy, though only the lines in sight may be drawn,
// and long lines only in part.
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

// A copy of all of the body is written in short tasks, as the Copy button's is: written within
// the copy event, a large one would hold the page for seconds.
function onBodyCopy(event, copyAll) {
  if (!view || !allSelected) return;
  event.preventDefault();
  copyAll();
}

// copyAll() copies the whole body shown, as the Copy button does.
export function wireBody(copyAll) {
  onChange('tabs', forgetGoneBody);
  onChange('response', forgetGoneBody);
  const $body = $('#res-body').attr('tabindex', '-1');
  $body.on('keydown', onBodyKey);
  $body.on('copy', (event) => onBodyCopy(event, copyAll));
  $body.on('mousedown', () => { allSelected = false; });
  $('#response-panel').on('keydown', (event) => {
    if ((event.ctrlKey || event.metaKey) && event.key === 'f') {
      event.preventDefault();
      openSearch();
    }
  });
}
