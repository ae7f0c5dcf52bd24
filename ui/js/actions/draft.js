// Edits of the active tab's working copy, field by field. They stay in the working copy until
// the next commit, except edits inside lists that a commit has already shared.
import { requestNameFrom } from '../core/model.js';
import { paramRowsFromUrl, urlWithQuery } from '../core/url.js';
import { alignPathVariables } from '../core/tabs.js';
import { store, notify } from '../store.js';
import { saveCurrentToState, prepareEditorTab } from './tabs.js';

function edited(field) {
  notify('draft', { field });
}

// Every keystroke of the name field; the field itself keeps what was typed.
export function typeName(text) {
  if (!store.current) return;
  store.current.name = requestNameFrom(text);
  edited('name');
}

// Leaving the name field: the name is settled, committed and written.
export function commitName(text) {
  if (!store.current) return;
  store.current.name = requestNameFrom(text);
  saveCurrentToState({ persist: true });
}

export function setMethod(method) {
  // A method outside the select's seven (from an imported file) leaves the select without a
  // value; the request keeps its own rather than losing it.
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
  if (store.activeEditorTab === 'params') alignPathVariables(current);
  edited('url');
}

// After an edit of the parameter rows: the URL's query is written from them.
export function paramsEdited() {
  const current = store.current;
  if (!current) return;
  current.url = urlWithQuery(current.url, current.params);
  edited('params');
}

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

// After an edit of the header rows, which the table makes in place.
export function headersEdited() {
  edited('headers');
}

// An edit of the working copy's auth record. Choices (type, grant type, credential method)
// ask for a write: once committed, the record is shared with the stored request.
export function setAuthField(name, value, { persist = false } = {}) {
  const auth = store.current?.auth;
  if (!auth) return;
  auth[name] = value;
  edited('auth');
  if (persist) notify('workspace', { persist: true, redraw: false });
}

export function setAuthType(type) {
  setAuthField('type', type, { persist: true });
}
