// Running a collection: its requests in order (or the ones ticked), for a number of
// iterations, with a delay between sends; each send composed, checked, captured and logged as
// any send is. Captures carry values from one request to the next. One run at a time; a new
// run replaces the last one's results.
import { getEnv, getReqById } from '../core/model.js';
import { resolveEffectiveAuth } from '../core/auth.js';
import { composeSend, credentialVariableNames } from '../core/compose.js';
import { requestLogMembers } from '../core/log-entry.js';
import { outcomeLogMembers } from '../core/checks.js';
import { resultFailed, resultsJson, resultsJunit } from '../core/run-results.js';
import { errorText } from '../core/error-text.js';
import { store, notify } from '../store.js';
import { host } from '../host.js';
import { saveCurrentToState, loadRequest } from './tabs.js';
import { writeLog } from './console.js';
import { checkSentAnswer } from './checks.js';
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

// One send of a run: what the Send button does, for a stored request. Returns the result row
// and the log write, which goes on while the next request is sent (appends keep their order).
async function runOne(request, collection, iteration, credentialNames) {
  const base = { iteration, requestId: request.id, name: request.name, method: request.method };
  const composed = composeSend({
    request, urlText: request.url, collection,
    auth: resolveEffectiveAuth(request.auth, collection), env: getEnv(store.state),
  });
  if (!composed) {
    return { result: { ...base, url: '', status: null, statusText: '', elapsed_ms: 0, size: '', error: 'no URL to send', checks: [], captures: [] }, logged: null };
  }
  const { request: logged, vars } = composed;
  const requestId = crypto.randomUUID();
  inFlight = requestId;
  let members;
  let result;
  try {
    const { answer, record } = await exchange(request, composed, requestId);
    record.outcome = checkSentAnswer({ request, collection, composed, answer, credentialNames });
    const outcome = outcomeLogMembers(record.outcome);
    members = requestLogMembers({
      request: logged, vars,
      response: { status: answer.status, statusText: answer.status_text, elapsed_ms: answer.elapsed_ms, size: record.size, timings: answer.timings },
      ...outcome,
    });
    result = {
      ...base, url: logged.url, status: answer.status, statusText: answer.status_text ?? '', elapsed_ms: answer.elapsed_ms,
      size: record.size, error: null, ...outcome,
    };
    answers.set(result, record);
  } catch (error) {
    members = requestLogMembers({ request: logged, vars, error, sentUrl: composed.opts.url, secrets: composed.secrets });
    result = {
      ...base, url: logged.url, status: null, statusText: '', elapsed_ms: 0, size: '', error: members.error.message, checks: [], captures: [],
    };
  } finally {
    inFlight = null;
  }
  return { result, logged: writeLog(members, { composed }) };
}

// options: { colId, requestIds (in the order to send; default every request of the
// collection), iterations (default 1), delayMs (default 0), stopOnFailure (default false) }.
// Resolves with the run once it has ended; null when nothing could start (another run is in
// progress, the collection is gone, or there is nothing to send).
export async function startRun({ colId, requestIds, iterations = 1, delayMs = 0, stopOnFailure = false }) {
  if (isRunning()) return null;
  const collection = findCollection(colId);
  if (!collection) return null;
  const ids = (requestIds ?? collection.requests.map((req) => req.id)).filter((id) => collection.requests.some((req) => req.id === id));
  const rounds = Math.max(1, Math.floor(Number(iterations) || 1));
  if (ids.length === 0) return null;
  // What the active tab shows is what is run.
  saveCurrentToState();

  answers = new WeakMap();
  cancelled = false;
  const started = Date.now();
  const run = {
    collectionId: colId, collection: collection.name, startedAt: new Date(started).toISOString(),
    iterations: rounds, planned: ids.length * rounds, results: [], ended: null, durationMs: 0,
  };
  store.run = run;
  notify('run', { started: true });

  // The variables the collection puts into credentials, for masking: worked out once.
  const credentialNames = credentialVariableNames(collection);
  let logged = null;
  let ended = 'completed';
  outer: for (let iteration = 1; iteration <= rounds; iteration += 1) {
    for (const id of ids) {
      if (run.results.length > 0) await pause(delayMs);
      if (cancelled) {
        ended = 'cancelled';
        break outer;
      }
      const request = getReqById(store.state, id);
      if (!request) continue;
      const sent = await runOne(request, collection, iteration, credentialNames);
      const { result } = sent;
      logged = sent.logged ?? logged;
      run.results.push(result);
      run.durationMs = Date.now() - started;
      notify('run', { result });
      if (cancelled) {
        ended = 'cancelled';
        break outer;
      }
      if (stopOnFailure && resultFailed(result)) {
        ended = 'stopped';
        break outer;
      }
    }
  }
  // The run ends once its last line is in the log.
  await logged;
  run.ended = ended;
  run.durationMs = Date.now() - started;
  notify('run', { ended });
  return run;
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
