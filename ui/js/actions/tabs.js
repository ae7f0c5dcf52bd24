// Request tabs: opening, switching, closing, committing and saving. Each tab edits a working
// copy of a stored request; the commit hands the copy's fields to the stored request.
import { getReqById, defaultRequestAuth, fillOAuthDefaults } from '../core/model.js';
import { DEFAULT_BODY_KIND } from '../core/body.js';
import { newTabRecord, activeIndexAfterClose, alignPathVariables } from '../core/tabs.js';
import { store, notify } from '../store.js';

// What an editor tab needs before it is shown: the Params tab the path variables of the URL,
// the Body tab a body kind, the tables the lists they edit, the Auth tab a record with the
// OAuth2 choices filled in.
export function prepareEditorTab(tab) {
  const current = tab.current;
  if (tab.editorTab === 'params') alignPathVariables(current);
  if (tab.editorTab === 'headers' && !Array.isArray(current.headers)) current.headers = [];
  if (tab.editorTab === 'auth') {
    if (!current.auth || typeof current.auth !== 'object') current.auth = defaultRequestAuth();
    fillOAuthDefaults(current.auth);
  }
  if (tab.editorTab === 'body') {
    if (!current.bodyType) current.bodyType = DEFAULT_BODY_KIND;
    if (current.bodyType === 'form' && !Array.isArray(current.formData)) current.formData = [];
  }
}

function activate(idx) {
  const tab = store.tabs[idx];
  if (!tab.editorTab) tab.editorTab = 'params';
  store.activeTabIdx = idx;
  prepareEditorTab(tab);
}

// Opens the stored request in a new tab, or switches to its tab when one is open.
export function loadRequest(reqId) {
  const req = getReqById(store.state, reqId);
  if (!req) return;
  flushPendingText();
  const openIdx = store.tabs.findIndex((tab) => tab.reqId === reqId);
  if (openIdx >= 0) {
    switchToTab(openIdx);
    return;
  }
  store.tabs.push(newTabRecord(req));
  activate(store.tabs.length - 1);
  notify('tabs');
}

export function switchToTab(idx) {
  if (idx < 0 || idx >= store.tabs.length) return;
  flushPendingText();
  activate(idx);
  notify('tabs');
}

export function closeTab(idx) {
  if (idx < 0 || idx >= store.tabs.length) return;
  flushPendingText();
  store.tabs.splice(idx, 1);
  const next = activeIndexAfterClose(store.activeTabIdx, idx, store.tabs.length);
  if (next < 0) store.activeTabIdx = -1;
  else activate(next);
  notify('tabs');
}

// Closes the tabs of requests that are gone from the workspace.
export function closeTabsOf(reqIds) {
  for (let idx = store.tabs.length - 1; idx >= 0; idx -= 1) {
    if (reqIds.includes(store.tabs[idx].reqId)) closeTab(idx);
  }
}

// Drops every tab without announcing it, for a caller that replaces the workspace and then
// announces both.
export function forgetAllTabs() {
  pendingText = null;
  store.tabs = [];
  store.activeTabIdx = -1;
}

// An editor whose typed text is not in the working copy yet: a body of a megabyte is read out of
// its editor once typing pauses rather than on every key, where building it costs frames. Until
// then the editor leaves here how to read it, and whoever reads the working copy takes it first.
let pendingText = null;

export function deferText(current, field, readText) {
  pendingText = { current, field, readText };
}

function takePendingText() {
  if (!pendingText) return false;
  const { current, field, readText } = pendingText;
  pendingText = null;
  current[field] = readText();
  return true;
}

// Commits a deferred text, as its key would have. The text always belongs to the active tab:
// every change of the active tab commits it first.
export function flushPendingText() {
  if (pendingText) saveCurrentToState({ persist: true });
}

// The stored request takes the working copy's fields; the lists and the auth record become
// shared between the two, so later edits inside them reach the stored request at once.
// Writes nothing: the caller says whether the change must reach the file. Announced as a
// commit, the one change that touches no request but the active tab's.
export function saveCurrentToState({ persist = false } = {}) {
  takePendingText();
  const current = store.current;
  const stored = current && getReqById(store.state, store.activeReqId);
  if (stored) Object.assign(stored, current);
  notify('workspace', { persist, commit: true });
}

// The Save button: commit, and write with the next debounced write even with no tab open.
export function saveRequest() {
  saveCurrentToState({ persist: true });
}

// Choosing an editor tab commits the working copy and shows the tab, which the request tab
// keeps for when it is shown again.
export function chooseEditorTab(id) {
  const tab = store.activeTabRecord;
  if (!tab) return;
  saveCurrentToState();
  tab.editorTab = id;
  prepareEditorTab(tab);
  notify('editorTab');
}
