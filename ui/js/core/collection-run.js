// The run of a collection, free of the page and of any host: its requests in order (or the ones
// chosen), for a number of iterations, with a delay between sends; each send composed, checked,
// captured and logged as any send is, captures carrying values from one request to the next.
// What touches the world comes in as effects, so the in-app runner and the command-line runner
// run this one loop.
import { getEnv, getReqById } from './model.js';
import { resolveEffectiveAuth } from './auth.js';
import { composeSend, credentialVariableNames } from './compose.js';
import { requestLogMembers } from './log-entry.js';
import { outcomeLogMembers } from './checks.js';
import { checkAndCapture } from './captured-values.js';
import { resultFailed } from './run-results.js';
import { isWebSocketRequest } from './websocket.js';

// Whether a run sends the request: a WebSocket one is a conversation, not one answer to check,
// so a run leaves it out.
export function isRunnable(request) {
  return !isWebSocketRequest(request);
}

// The requests a run sends, in order: the ids given (those still in the collection) or every
// request of the collection, WebSocket ones left out.
export function runRequestIds(collection, requestIds = null) {
  const runnable = (id) => collection.requests.some((req) => req.id === id && isRunnable(req));
  return (requestIds ?? collection.requests.map((req) => req.id)).filter(runnable);
}

export function runRounds(iterations) {
  return Math.max(1, Math.floor(Number(iterations) || 1));
}

// The run's record before its first send; see core/run-results.js for its members.
export function newRun({ collection, ids, iterations, startedAt }) {
  const rounds = runRounds(iterations);
  return {
    collectionId: collection.id, collection: collection.name, startedAt: new Date(startedAt).toISOString(),
    iterations: rounds, planned: ids.length * rounds, results: [], ended: null, durationMs: 0,
  };
}

// One send of a run: what the Send button does, for a stored request. Returns the result row,
// the exchange's record (null after a failed send) and the log write, which goes on while the
// next request is sent.
async function runOne({ workspace, request, collection, iteration, credentialNames, effects }) {
  const base = { iteration, requestId: request.id, name: request.name, method: request.method };
  const effective = resolveEffectiveAuth(request.auth, collection);
  if (effects.beforeCompose) await effects.beforeCompose({ request, collection, auth: effective.auth });
  const composed = composeSend({ request, urlText: request.url, collection, auth: effective, env: getEnv(workspace) });
  if (!composed) {
    return { result: { ...base, url: '', status: null, statusText: '', elapsed_ms: 0, size: '', error: 'no URL to send', checks: [], captures: [] }, record: null, logged: null };
  }
  const { request: logged, vars } = composed;
  let members;
  let result;
  let kept = null;
  try {
    const { answer, record } = await effects.send(request, composed);
    const { outcome, set } = checkAndCapture(workspace, { request, collection, composed, answer, credentialNames });
    if (set > 0) effects.captured?.();
    record.outcome = outcome;
    const outcomeMembers = outcomeLogMembers(outcome);
    members = requestLogMembers({
      request: logged, vars,
      response: { status: answer.status, statusText: answer.status_text, elapsed_ms: answer.elapsed_ms, size: record.size, timings: answer.timings },
      ...outcomeMembers,
    });
    result = {
      ...base, url: logged.url, status: answer.status, statusText: answer.status_text ?? '', elapsed_ms: answer.elapsed_ms,
      size: record.size, error: null, ...outcomeMembers,
    };
    kept = record;
  } catch (error) {
    members = requestLogMembers({ request: logged, vars, error, sentUrl: composed.opts.url, secrets: composed.secrets });
    result = {
      ...base, url: logged.url, status: null, statusText: '', elapsed_ms: 0, size: '', error: members.error.message, checks: [], captures: [],
    };
  }
  return { result, record: kept, logged: effects.log(members, composed) };
}

// Runs the collection's requests `ids` (runRequestIds) `iterations` times in the workspace,
// which captures change in place. effects:
//   send(request, composed) → Promise<{ answer, record }> (the host's answer and the response
//     record, core/response.js); rejects when the send failed
//   log(members, composed) → Promise, the log entry's write; the run ends once the last is done
//   pause(ms) → Promise, the delay between sends
//   isCancelled() → true once no further send may start
//   captured() (optional), after a send set captured values
//   beforeCompose({ request, collection, auth }) (optional) → Promise, before each composition
//   started(run), result(result, record) (optional): the run's record at its start, each row
// now: the clock in milliseconds. Resolves with the run once it has ended.
export async function runCollection({ workspace, collection, ids, iterations = 1, delayMs = 0, stopOnFailure = false, effects, now = Date.now }) {
  const started = now();
  const run = newRun({ collection, ids, iterations, startedAt: started });
  effects.started?.(run);
  // The variables the collection puts into credentials, for masking: worked out once.
  const credentialNames = credentialVariableNames(collection);
  let logged = null;
  let ended = 'completed';
  outer: for (let iteration = 1; iteration <= run.iterations; iteration += 1) {
    for (const id of ids) {
      if (run.results.length > 0 && delayMs > 0) await effects.pause(delayMs);
      if (effects.isCancelled()) {
        ended = 'cancelled';
        break outer;
      }
      const request = getReqById(workspace, id);
      if (!request) continue;
      const sent = await runOne({ workspace, request, collection, iteration, credentialNames, effects });
      const { result } = sent;
      logged = sent.logged ?? logged;
      run.results.push(result);
      run.durationMs = now() - started;
      effects.result?.(result, sent.record);
      if (effects.isCancelled()) {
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
  run.durationMs = now() - started;
  return run;
}
