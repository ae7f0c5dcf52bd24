// Collections and the requests in them: create, rename, fold and delete. Dialogs are the
// caller's; these take the answers and look their collection up again by id, since it may be
// gone by the time a dialog is answered.
import { uid, findCollection, newRequestRecord, newCollectionRecord } from '../core/model.js';
import { store, notify } from '../store.js';
import { loadRequest, closeTabsOf } from './tabs.js';

// Returns the new collection's id, for its settings to open on.
export function createCollection(name) {
  const col = newCollectionRecord(uid(), name);
  store.state.collections.push(col);
  notify('workspace', { persist: true });
  return col.id;
}

export function renameCollection(colId, name) {
  const col = findCollection(store.state, colId);
  if (!col || name === col.name) return;
  col.name = name;
  notify('workspace', { persist: true });
}

// The fold state reaches the file with the next write; folding asks for none.
export function toggleCollection(colId) {
  const col = findCollection(store.state, colId);
  if (!col) return;
  col.open = !col.open;
  notify('workspace', { persist: false });
}

export function removeCollection(colId) {
  const col = findCollection(store.state, colId);
  if (!col) return;
  store.state.collections = store.state.collections.filter((other) => other !== col);
  closeTabsOf(col.requests.map((req) => req.id));
  notify('workspace', { persist: true });
}

// Adds a request to the collection, unfolds it and opens the request in a tab.
export function createRequest(colId, name) {
  const col = findCollection(store.state, colId);
  if (!col) return;
  const req = newRequestRecord(uid(), name);
  col.open = true;
  col.requests.push(req);
  notify('workspace', { persist: true });
  loadRequest(req.id);
}

export function removeRequest(colId, reqId) {
  const col = findCollection(store.state, colId);
  if (col) col.requests = col.requests.filter((req) => req.id !== reqId);
  closeTabsOf([reqId]);
  notify('workspace', { persist: true });
}
