// Requests as text for other programs (curl commands, code), made from the same composition the
// Send button sends, and a curl command pasted into the active request.
import { sentRequest } from '../core/curl/sent.js';
import { codeFor } from '../core/curl/snippets.js';
import { parseCurlCommand, CurlParseError } from '../core/curl/parse.js';
import { pastedFields } from '../core/curl/records.js';
import { store, notify } from '../store.js';
import { composeTab } from './send.js';
import { prepareEditorTab, saveCurrentToState } from './tabs.js';
import { compositionOf } from './console.js';

export const NO_URL_MESSAGE = 'The request has no URL to copy.';
export const NOT_KEPT_MESSAGE = 'This entry holds no request to copy.';

// The active request, as a send now would send it, in a format of the Code panel
// ("curl-bash", "curl-cmd", "fetch", "python", "go"): { text } or { error }. Credentials are
// masked unless `secrets`.
export function activeRequestCode(formatId, { secrets = false } = {}) {
  const tab = store.activeTabRecord;
  const composed = tab ? composeTab(tab) : null;
  if (!composed) return { error: NO_URL_MESSAGE };
  return { text: codeFor(formatId, sentRequest(composed, { secrets })) };
}

// The request a console entry records, exactly as it was sent: { text } or { error }.
export function loggedRequestCode(entry, formatId, { secrets = false } = {}) {
  const composed = compositionOf(entry);
  if (!composed) return { error: NOT_KEPT_MESSAGE };
  return { text: codeFor(formatId, sentRequest(composed, { secrets })) };
}

// Fills the active request from a curl command: { notes } of what was left out, or { error }
// with nothing changed.
export function pasteCurlCommand(text) {
  const current = store.current;
  if (!current) return { error: 'No request is open.' };
  let parsed;
  try {
    parsed = parseCurlCommand(text);
  } catch (error) {
    if (error instanceof CurlParseError) return { error: error.message };
    throw error;
  }
  Object.assign(current, pastedFields(current, parsed.request));
  prepareEditorTab(store.activeTabRecord);
  notify('draft', { field: 'request' });
  // An edit as any other: committed and written.
  saveCurrentToState({ persist: true });
  return { notes: parsed.notes };
}
