// The runner panel: choose which requests of a collection to run and how, watch the run as it
// goes (progress, a row per send), open a send's answer, cancel, and export the results.
import { runSummary } from '../core/run-results.js';
import { isRunnable } from '../core/collection-run.js';
import { store, onChange } from '../store.js';
import { startRun, cancelRun, isRunning, openResult, exportRun } from '../actions/runner.js';
import { element, badge } from './widgets/dom.js';
import { openModal, closeModal, closeOnBackdropClick } from './widgets/dialogs.js';
import { showToast } from './widgets/toasts.js';
import { fileNameOf } from '../core/datafile.js';

const $ = window.jQuery;

const MODAL = '#runner-modal';
// The collection the panel was opened for.
let shownColId = null;
// The results of the shown run, by the row drawn for them.
const rowResults = new WeakMap();

// Drawn again at each opening, since requests come and go; the ones the user unticked stay so.
function drawRequestTicks(col, unticked) {
  const list = document.getElementById('runner-requests');
  list.replaceChildren(...col.requests.filter(isRunnable).map((req) => {
    const label = element('label', 'runner-request');
    const tick = element('input', 'runner-tick');
    tick.type = 'checkbox';
    tick.checked = !unticked.has(req.id);
    tick.value = req.id;
    label.append(tick, badge(req.method), element('span', '', req.name));
    return label;
  }));
}

function checksCell(result) {
  if (result.error) return '✕ error';
  if (!result.checks.length) return '—';
  return `${result.checks.filter((check) => check.passed).length}/${result.checks.length}`;
}

function resultRow(result, position) {
  const failed = Boolean(result.error) || result.checks.some((check) => !check.passed);
  const tr = element('tr', failed ? 'run-failed' : 'run-passed');
  tr.title = 'Open this answer';
  const cells = [
    String(position), result.name, result.error ? result.error : `${result.status} ${result.statusText}`.trim(),
    result.error ? '' : `${result.elapsed_ms}ms`, result.size, checksCell(result),
  ];
  tr.append(...cells.map((text, idx) => element('td', ['run-pos', 'run-name', 'run-status', 'run-time', 'run-size', 'run-checks'][idx], text)));
  rowResults.set(tr, result);
  return tr;
}

// The panel drawn from the run in the store (the one shown when it is for this collection).
function drawRun() {
  const run = store.run?.collectionId === shownColId ? store.run : null;
  const running = isRunning();
  $('#runner-start').prop('disabled', running);
  $('#runner-cancel').toggle(running && run !== null);
  $('#runner-export-json, #runner-export-junit').prop('disabled', !run || run.ended === null);
  const progress = document.getElementById('runner-progress');
  progress.max = Math.max(1, run?.planned ?? 1);
  progress.value = run?.results.length ?? 0;
  const rows = document.getElementById('runner-rows');
  if (!run) {
    rows.replaceChildren();
    $('#runner-summary').text('');
    return;
  }
  rows.replaceChildren(...run.results.map((result, idx) => resultRow(result, idx + 1)));
  $('#runner-summary').text(run.ended ? runSummary(run) : `${run.results.length} of ${run.planned} sent…`);
}

// A send's row is added alone: a run of a thousand requests does not redraw the table each time.
function onRun(detail) {
  if (store.run?.collectionId !== shownColId) return;
  if (detail.result) {
    const rows = document.getElementById('runner-rows');
    rows.append(resultRow(detail.result, store.run.results.length));
    document.getElementById('runner-progress').value = store.run.results.length;
    $('#runner-summary').text(`${store.run.results.length} of ${store.run.planned} sent…`);
    return;
  }
  drawRun();
}

export function openRunner(colId) {
  const col = store.state.collections?.find((candidate) => candidate.id === colId);
  if (!col) return;
  const unticked = shownColId === colId ? new Set($('#runner-requests .runner-tick:not(:checked)').map((_, tick) => tick.value).get()) : new Set();
  drawRequestTicks(col, unticked);
  shownColId = colId;
  $('#runner-collection').text(col.name);
  drawRun();
  openModal(document.querySelector(MODAL));
}

function closeRunner() {
  closeModal(document.querySelector(MODAL));
}

function startShownRun() {
  const requestIds = $('#runner-requests .runner-tick:checked').map((_, tick) => tick.value).get();
  if (requestIds.length === 0) {
    showToast('Tick at least one request', 'warn', 1800);
    return;
  }
  startRun({
    colId: shownColId,
    requestIds,
    iterations: Number($('#runner-iterations').val()),
    delayMs: Math.max(0, Number($('#runner-delay').val()) || 0),
    stopOnFailure: $('#runner-stop').prop('checked'),
  });
}

async function exportResults(format) {
  const outcome = await exportRun(format);
  if (outcome?.path) showToast(`Exported to ${fileNameOf(outcome.path)}`, 'success', 2500);
  else if (outcome?.error !== undefined) showToast(`Export failed: ${outcome.error}`, 'error', 3000);
}

export function wireRunner() {
  const overlay = document.querySelector(MODAL);
  onChange('run', onRun);
  $('#runner-close').on('click', closeRunner);
  closeOnBackdropClick(overlay, closeRunner);
  $('#runner-start').on('click', startShownRun);
  $('#runner-cancel').on('click', cancelRun);
  $('#runner-export-json').on('click', () => exportResults('json'));
  $('#runner-export-junit').on('click', () => exportResults('junit'));
  $('#runner-rows').on('click', 'tr', (event) => {
    const result = rowResults.get(event.currentTarget);
    if (!result) return;
    closeRunner();
    openResult(result);
  });
}
