// Edits of the active tab's working copy, field by field. Every edit is committed at once and
// asks for the debounced write, so that the data file holds what the editor shows half a
// second after the last key, whichever field took it.
import { requestNameFrom, getReqById } from '../core/model.js';
import { paramRowsFromUrl, urlWithQuery } from '../core/url.js';
import { isWebSocketUrl, WEBSOCKET_KIND } from '../core/websocket.js';
import { alignPathVariables } from '../core/tabs.js';
import { store, notify } from '../store.js';
import { saveCurrentToState, prepareEditorTab, deferText, flushPendingText } from './tabs.js';
import { rowEdits } from './rows.js';
import { newCheckRow, newCaptureRow, operatorFor, CHECK_FIELDS, CAPTURE_FIELDS } from '../core/checks.js';

function edited(field) {
  notify('draft', { field });
  saveCurrentToState({ persist: true });
}

// Every keystroke of the name field; the field itself keeps what was typed.
export function typeName(text) {
  if (!store.current) return;
  store.current.name = requestNameFrom(text);
  edited('name');
}

// Leaving the name field: the name is settled.
export function commitName(text) {
  if (!store.current) return;
  store.current.name = requestNameFrom(text);
  saveCurrentToState({ persist: true });
}

export function setMethod(method) {
  // No method at all is no choice: the request keeps its own.
  if (!store.current || !method) return;
  store.current.method = method;
  edited('method');
}

// A URL keystroke: the parameter rows are rebuilt from the URL's query.
export function setUrl(url) {
  const current = store.current;
  if (!current) return;
  current.url = url;
  current.params = paramRowsFromUrl(url);
  // The kind follows the scheme typed, so the data file says which requests are WebSockets.
  if (isWebSocketUrl(url)) current.kind = WEBSOCKET_KIND;
  else delete current.kind;
  if (store.activeEditorTab === 'params') alignPathVariables(current);
  edited('url');
}

// After an edit of the parameter rows: the URL's query is written from them. A blank row
// added writes no pair, so the URL stays as it was typed.
function paramsEdited(change) {
  const current = store.current;
  if (!current) return;
  if (change !== 'add') current.url = urlWithQuery(current.url, current.params);
  edited('params');
}

export const paramRowEdits = rowEdits(paramsEdited);
export const headerRowEdits = rowEdits(() => edited('headers'));
export const formRowEdits = rowEdits(() => edited('formData'));

// Edits of a list of the working copy that a request may lack (older files have no checks):
// the list is made by the first row added, so that merely looking changes no file.
function optionalListEdits(name, options, beforeField = () => {}) {
  const edits = rowEdits(() => edited(name), options);
  const rows = () => store.current?.[name] ?? [];
  return {
    setField: (idx, field, value) => {
      beforeField(rows()[idx], field, value);
      edits.setField(rows(), idx, field, value);
    },
    switchRow: (idx, on) => edits.switchRow(rows(), idx, on),
    add: () => {
      if (!store.current) return;
      if (!Array.isArray(store.current[name])) store.current[name] = [];
      edits.add(store.current[name]);
    },
    remove: (idx) => edits.remove(rows(), idx),
  };
}

// A check whose source changes takes an operator that source offers.
export const checkRowEdits = optionalListEdits('checks', { fields: CHECK_FIELDS, blank: newCheckRow }, (row, field, value) => {
  if (row && field === 'on') row.op = operatorFor(value, row.op);
});
export const captureRowEdits = optionalListEdits('captures', { fields: CAPTURE_FIELDS, blank: newCaptureRow });

export function setPathVariable(name, value) {
  const row = store.current?.pathParams?.find((candidate) => candidate.k === name);
  if (!row) return;
  row.v = value;
  edited('pathParams');
}

export function setBodyKind(kind) {
  if (!store.current) return;
  store.current.bodyType = kind;
  prepareEditorTab(store.activeTabRecord);
  edited('bodyType');
}

export function setBodyText(text) {
  if (!store.current) return;
  store.current.body = text;
  edited('body');
}

// A body typed into a large editor: read from it when something needs the working copy, or when
// commitDeferredBody is called once typing pauses.
export function deferBodyText(readText) {
  if (store.current) deferText(store.current, 'body', readText);
}

export function commitDeferredBody() {
  flushPendingText();
}

// An edit of the working copy's auth record: a field typed or a choice made (type, mode,
// grant type, credential method).
export function setAuthField(name, value) {
  const auth = store.current?.auth;
  if (!auth) return;
  auth[name] = value;
  edited('auth');
}

export function setAuthType(type) {
  setAuthField('type', type);
}

// A request's own opt-out of a workspace setting ('verifyTls', 'cookies'): on is the default
// and is stored as the member's absence, off as false.
export function setRequestOption(name, on) {
  if (!store.current) return;
  if (on) {
    // The commit copies members over the stored request and would leave the old false there.
    delete store.current[name];
    delete getReqById(store.state, store.activeReqId)?.[name];
  } else {
    store.current[name] = false;
  }
  edited(name);
}
