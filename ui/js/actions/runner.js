// Running a collection in the page: the loop is core/collection-run.js; this glue gives it the
// page's exchange, console log and store, and announces each step. One run at a time; a new
// run replaces the last one's results.
import { getReqById } from '../core/model.js';
import { runCollection, runRequestIds } from '../core/collection-run.js';
import { resultsJson, resultsJunit } from '../core/run-results.js';
import { errorText } from '../core/error-text.js';
import { store, notify } from '../store.js';
import { host } from '../host.js';
import { saveCurrentToState, loadRequest } from './tabs.js';
import { writeLog } from './console.js';
import { exchange } from './exchange.js';

// The answer behind each result of the current run, for opening it in its request's tab.
let answers = new WeakMap();
// What the run in progress is waiting on: the host's id of the send in flight, and the delay.
let inFlight = null;
let cancelled = false;
let wakeDelay = null;

export function isRunning() {
  return Boolean(store.run) && store.run.ended === null;
}

function findCollection(colId) {
  return store.state.collections?.find((col) => col.id === colId) ?? null;
}

// Waits the delay between sends; Cancel ends it at once.
function pause(ms) {
  if (!(ms > 0)) return Promise.resolve();
  return new Promise((done) => {
    const timer = setTimeout(done, ms);
    wakeDelay = () => {
      clearTimeout(timer);
      done();
    };
  }).finally(() => { wakeDelay = null; });
}

// options: { colId, requestIds (in the order to send; default every request of the
// collection), iterations (default 1), delayMs (default 0), stopOnFailure (default false) }.
// Resolves with the run once it has ended; null when nothing could start (another run is in
// progress, the collection is gone, or there is nothing to send).
export async function startRun({ colId, requestIds, iterations = 1, delayMs = 0, stopOnFailure = false }) {
  if (isRunning()) return null;
  const collection = findCollection(colId);
  if (!collection) return null;
  const ids = runRequestIds(collection, requestIds);
  if (ids.length === 0) return null;
  // What the active tab shows is what is run.
  saveCurrentToState();

  answers = new WeakMap();
  cancelled = false;
  const run = await runCollection({
    workspace: store.state, collection, ids, iterations, delayMs, stopOnFailure,
    effects: {
      send: sendOne,
      log: (members, composed) => writeLog(members, { composed }),
      pause,
      isCancelled: () => cancelled,
      captured: announceCaptured,
      started(begun) {
        store.run = begun;
        notify('run', { started: true });
      },
      result(result, record) {
        if (record) answers.set(result, record);
        notify('run', { result });
      },
    },
  });
  notify('run', { ended: run.ended });
  return run;
}

// The exchange of one send, known to Cancel while it is in flight.
async function sendOne(request, composed) {
  const requestId = crypto.randomUUID();
  inFlight = requestId;
  try {
    return await exchange(request, composed, requestId);
  } finally {
    inFlight = null;
  }
}

function announceCaptured() {
  notify('environments', { change: 'captured' });
  notify('workspace', { persist: true, redraw: false });
}

// Stops the run: no further send starts, and the one in flight is cancelled at the host (it
// then ends as a failed send, logged as any other).
export async function cancelRun() {
  if (!isRunning()) return;
  cancelled = true;
  wakeDelay?.();
  if (!inFlight) return;
  try {
    await host.invoke('cancel_request', { requestId: inFlight });
  } catch (error) {
    console.error('Cancel failed:', error);
  }
}

// Opens the result's request in its tab, showing the answer that result got.
export function openResult(result) {
  const record = answers.get(result);
  if (!getReqById(store.state, result.requestId)) return;
  loadRequest(result.requestId);
  const tab = store.activeTabRecord;
  if (tab?.reqId !== result.requestId) return;
  tab.response = record ?? null;
  notify('tabs');
}

const EXPORTS = {
  json: { write: resultsJson, extension: 'json', filter: { name: 'JSON', extensions: ['json'] } },
  junit: { write: resultsJunit, extension: 'xml', filter: { name: 'JUnit XML', extensions: ['xml'] } },
};

// Writes the last run's results where the user chooses: { path }, { error }, or null when
// there is nothing to export or the user cancelled.
export async function exportRun(format) {
  const run = store.run;
  const kind = EXPORTS[format];
  if (!run || !kind) return null;
  const stem = String(run.collection || 'run').replace(/[\\/:*?"<>|\u0000-\u001f]+/g, '_').trim() || 'run';
  try {
    const path = await host.saveDialog({ defaultPath: `${stem}-results.${kind.extension}`, filters: [kind.filter] });
    if (!path) return null;
    await host.invoke('write_data', { path, content: kind.write(run) });
    return { path };
  } catch (error) {
    return { error: errorText(error) };
  }
}
