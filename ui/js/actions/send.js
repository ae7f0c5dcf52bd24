// Sending the active tab's request: commit, compose, ask the host, keep the answer with the tab
// that sent it, and log the exchange. The button and the panel follow the announcements.
import { getColForReq, getEnv } from '../core/model.js';
import { resolveEffectiveAuth } from '../core/auth.js';
import { composeSend } from '../core/compose.js';
import { requestLogMembers } from '../core/log-entry.js';
import { errorText } from '../core/error-text.js';
import { outcomeLogMembers } from '../core/checks.js';
import { store, notify } from '../store.js';
import { host } from '../host.js';
import { saveCurrentToState, flushPendingText } from './tabs.js';
import { writeLog } from './console.js';
import { checkSentAnswer } from './checks.js';
import { exchange } from './exchange.js';
import { liveAnswer, followLiveAnswer } from './live-answer.js';
import { byteSizeLabel } from '../core/text-size.js';

// Tabs with a send in flight, each with the id the host knows that send by; a second send of
// the same tab waits for the first to end.
const sending = new Map();

export function isSending(tab) {
  return sending.has(tab);
}

// Stops the tab's send at the host; the send then ends as a failure, "cancelled".
export async function cancelSend(tab) {
  const requestId = sending.get(tab);
  if (!requestId) return;
  try {
    await host.invoke('cancel_request', { requestId });
  } catch (error) {
    console.error('Cancel failed:', error);
  }
}

// The answer, as the tab keeps it; dropped when the tab was closed meanwhile. Closing a tab
// leaves its exchange to complete and be logged: only Cancel stops it.
function keepResponse(tab, record) {
  if (store.tabs.includes(tab)) tab.response = record;
}

// What a send of the tab's request would send now (composeSend), or null without a URL. The
// Send button and every copy of the request as a command or code take it from here.
export function composeTab(tab) {
  if (tab === store.activeTabRecord) flushPendingText();
  return composeSend(compositionInputs(tab));
}

// What the composition reads for the tab's request: its working copy, collection, auth in
// force and the environment (the active one unless given).
export function compositionInputs(tab, env = getEnv(store.state)) {
  const collection = getColForReq(store.state, tab.reqId);
  return { request: tab.current, urlText: tab.current.url, collection, auth: resolveEffectiveAuth(tab.current.auth, collection), env };
}

export async function sendRequest() {
  const tab = store.activeTabRecord;
  if (!tab || sending.has(tab)) return;
  saveCurrentToState();
  const composed = composeTab(tab);
  if (!composed) return;

  const requestId = crypto.randomUUID();
  sending.set(tab, requestId);
  notify('send', { tab, state: 'sending' });
  const { request, vars } = composed;
  // What the failure's text may quote, masked as the request record is.
  const masking = { sentUrl: composed.opts.url, secrets: composed.secrets };
  let members;
  try {
    const { answer, record } = await exchange(tab.current, composed, requestId, { live: true });
    if (answer.event_stream) {
      members = await followLive(tab, requestId, answer, record, { request, vars });
    } else {
      const outcome = checkSentAnswer({ request: tab.current, collection: getColForReq(store.state, tab.reqId), composed, answer });
      record.outcome = outcome;
      keepResponse(tab, record);
      notify('response', { tab });
      members = requestLogMembers({
        request, vars,
        response: { status: answer.status, statusText: answer.status_text, elapsed_ms: answer.elapsed_ms, size: record.size, timings: answer.timings },
        ...outcomeLogMembers(outcome),
      });
    }
  } catch (error) {
    keepResponse(tab, null);
    notify('response', { tab, failure: errorText(error) });
    members = requestLogMembers({ request, vars, error, ...masking });
  }
  try {
    await writeLog(members, { composed });
  } finally {
    sending.delete(tab);
    notify('send', { tab, state: 'idle' });
  }
}

// A live answer: shown from its head on, read to its end (the tab stays sending meanwhile, so
// Cancel stops it), then logged once with the number of events. Its checks are not run: they
// judge a whole body.
async function followLive(tab, requestId, answer, record, { request, vars }) {
  record.live = liveAnswer();
  keepResponse(tab, record);
  notify('response', { tab });
  const live = await followLiveAnswer(tab, requestId, record.live);
  record.size = byteSizeLabel(live.bytes);
  return requestLogMembers({
    request, vars,
    response: {
      status: answer.status, statusText: answer.status_text, elapsed_ms: answer.elapsed_ms, size: record.size, timings: answer.timings,
      events: live.count, end: live.state, ...(live.error !== null && { endError: live.error }),
    },
  });
}
