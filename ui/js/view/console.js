// The console panel at the bottom of the workspace: one row per kept entry, a count badge,
// copy, clear, and a panel that folds to its bar and can be resized. Rows are added one at a
// time as entries arrive, never redrawn all at once, and sit in runs of 50 so that adding or
// dropping one lays out one run rather than all 500 rows, and runs out of view are skipped.
import { store, onChange } from '../store.js';
import { clearConsole } from '../actions/console.js';
import { loggedRequestCode } from '../actions/request-code.js';
import { consoleRow, consoleCount, consoleText } from '../core/log-entry.js';
import { element } from './widgets/dom.js';
import { showToast } from './widgets/toasts.js';
import { copyText } from './widgets/clipboard.js';
import { wireDragResize } from './widgets/drag-resize.js';
import { openMenu } from './widgets/menu.js';
import { copyAsCurlEntries } from './widgets/copy-menu.js';

const $ = window.jQuery;

const CONSOLE_DEFAULT_HEIGHT = 220;
const CONSOLE_MIN_HEIGHT = 80;
// The panel may take at most this share of the window's height.
const CONSOLE_MAX_SHARE = 0.6;
// A reader this close to the end follows new rows; one further up keeps their place.
const FOLLOW_DISTANCE = 60;
const TOAST_MS = 1800;
const ROWS_PER_RUN = 50;

// The height the panel opens at, kept for the run after a resize or a close.
let rememberedHeight = null;

const consoleBody = () => document.getElementById('console-body');

function summaryPart({ role, text, title, method, statusClass }) {
  switch (role) {
    case 'badge':
      return element('span', `clog-badge badge-${method}`, text);
    case 'status':
      return element('span', `clog-status ${statusClass}`, text);
    case 'url':
    case 'collection': {
      const node = element('span', `clog-${role}`, text);
      if (title) node.title = title;
      return node;
    }
    default:
      return element('span', 'clog-meta', text);
  }
}

function detailLine({ key, value, tone }) {
  const valueNode = element('span', tone ? `clog-val tone-${tone}` : 'clog-val', value);
  if (key === null) {
    valueNode.classList.add('clog-message');
    return valueNode;
  }
  const node = element('div', 'clog-line');
  node.append(element('span', 'clog-key', key), element('span', 'clog-arrow', '→'), valueNode);
  return node;
}

// The entry each drawn row shows, for filling its detail when it is first opened.
const rowEntries = new WeakMap();

// The detail block starts empty and is filled on first opening: most rows are never opened, and
// their details would be most of the console's elements.
function buildConsoleRow(entry) {
  const { level, time, summary } = consoleRow(entry);
  const row = element('div', `clog-row level-${level}`);
  const head = element('div', 'clog-summary');
  head.append(element('span', 'clog-time', time), element('span', 'clog-chevron', '►'), ...summary.map(summaryPart));
  row.append(head, element('div', 'clog-detail'));
  rowEntries.set(row, entry);
  return row;
}

function fillDetail(row) {
  const detail = row.querySelector('.clog-detail');
  if (detail.childElementCount > 0) return;
  const entry = rowEntries.get(row);
  for (const { title, lines } of consoleRow(entry).sections) {
    detail.append(element('div', 'clog-section', title), ...lines.map(detailLine));
  }
  if (entry.type !== 'oauth') {
    const actions = element('div', 'clog-actions');
    actions.append(element('button', 'clog-copy-btn', '⎘ Copy as cURL ▾'));
    detail.append(actions);
  }
}

// The request an entry records, exactly as it was sent, as a curl command.
function openCopyMenu(button) {
  const entry = rowEntries.get(button.closest('.clog-row'));
  openMenu(button, copyAsCurlEntries((format, choice) => loggedRequestCode(entry, format, choice)));
}

function followsEnd(body) {
  return body.scrollHeight - body.scrollTop - body.clientHeight < FOLLOW_DISTANCE;
}

// A run out of view stands in at the height of its rows (see .clog-run), so it must know
// how many it holds.
function countRows(run) {
  run.style.setProperty('--clog-rows', String(run.childElementCount));
  return run;
}

function newRun(rows) {
  const run = element('div', 'clog-run');
  run.append(...rows);
  return countRows(run);
}

// The run that takes the next row: the last one, or a new one when it is full.
function openRun(body) {
  const last = body.lastElementChild;
  if (last && last.childElementCount < ROWS_PER_RUN) return last;
  const run = newRun([]);
  body.append(run);
  return run;
}

function appendConsoleRow(entry) {
  const body = consoleBody();
  const run = openRun(body);
  run.append(buildConsoleRow(entry));
  countRows(run);
  if (followsEnd(body)) body.scrollTop = body.scrollHeight;
}

function dropOldestRows(count) {
  const body = consoleBody();
  for (let n = 0; n < count && body.firstElementChild; n += 1) {
    const run = body.firstElementChild;
    run.firstElementChild?.remove();
    if (run.childElementCount === 0) run.remove();
    else countRows(run);
  }
}

function updateConsoleCount() {
  const { count, hasError } = consoleCount(store.consoleLogs);
  $('#console-count').text(String(count)).toggleClass('show', count > 0).toggleClass('has-error', hasError);
}

// Every kept entry drawn afresh: after a clear, or whatever else changed the list wholesale.
export function renderConsole() {
  const runs = [];
  for (let start = 0; start < store.consoleLogs.length; start += ROWS_PER_RUN) {
    runs.push(newRun(store.consoleLogs.slice(start, start + ROWS_PER_RUN).map(buildConsoleRow)));
  }
  consoleBody().replaceChildren(...runs);
  updateConsoleCount();
}

function showEntries({ added, dropped = 0 }) {
  if (!added) {
    renderConsole();
    return;
  }
  // The rows of entries the cap dropped leave with them, oldest first.
  dropOldestRows(dropped);
  appendConsoleRow(added);
  updateConsoleCount();
}

// At most one row is open: a click closes any open row and opens the clicked one unless it
// was the open one.
function toggleRow(row) {
  const wasExpanded = row.classList.contains('expanded');
  for (const open of consoleBody().querySelectorAll('.clog-row.expanded')) {
    open.classList.remove('expanded');
    open.parentElement.classList.remove('has-open');
  }
  if (wasExpanded) return;
  fillDetail(row);
  row.classList.add('expanded');
  row.parentElement.classList.add('has-open');
}

const isCollapsed = () => $('#console-panel').hasClass('collapsed');

function expandPanel() {
  $('#console-panel').removeClass('collapsed').css('height', `${rememberedHeight ?? CONSOLE_DEFAULT_HEIGHT}px`);
  // Rows that came in while the list was folded away: show the latest.
  const body = consoleBody();
  body.scrollTop = body.scrollHeight;
}

function collapsePanel() {
  $('#console-panel').addClass('collapsed').css('height', '');
}

function panelHeight() {
  return Math.round($('#console-panel').outerHeight());
}

function closePanel() {
  if (isCollapsed()) return;
  rememberedHeight = panelHeight();
  collapsePanel();
}

async function copyLogs() {
  if (store.consoleLogs.length === 0) {
    showToast('Console is empty', 'warn', TOAST_MS);
    return;
  }
  // When both roads fail nothing is reported, and nothing claims a copy that did not happen.
  if (await copyText(consoleText(store.consoleLogs))) showToast('Logs copied to clipboard', 'success', TOAST_MS);
}

function clampConsoleHeight(height, windowHeight = window.innerHeight) {
  return Math.min(Math.max(height, CONSOLE_MIN_HEIGHT), Math.floor(windowHeight * CONSOLE_MAX_SHARE));
}

function wireResize() {
  const panel = document.getElementById('console-panel');
  wireDragResize(document.getElementById('console-resize-handle'), {
    axis: 'y',
    startSize: panelHeight,
    resize: (height) => { panel.style.height = `${clampConsoleHeight(height)}px`; },
    done: () => { rememberedHeight = panelHeight(); },
  });
}

export function wireConsole() {
  $('#console-bar').on('click', (event) => {
    if ($(event.target).closest('button').length > 0) return;
    if (isCollapsed()) expandPanel();
    else collapsePanel();
  });
  $('#console-close-btn').on('click', closePanel);
  $('#console-clear-btn').on('click', clearConsole);
  $('#console-copy-btn').on('click', copyLogs);
  $('#console-body').on('click', '.clog-summary', (event) => toggleRow(event.currentTarget.parentElement));
  $('#console-body').on('click', '.clog-copy-btn', (event) => {
    // Kept from the page-wide closers, which would remove the menu as soon as it opens.
    event.stopPropagation();
    openCopyMenu(event.currentTarget);
  });
  wireResize();
  onChange('console', showEntries);
  renderConsole();
}
