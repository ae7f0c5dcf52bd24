// A collection's settings: its base URL and its default auth. The settings modal keeps only
// the collection's id, since a commit replaces the collection records while it may be open;
// every read and write here looks the collection up again and does nothing once it is gone.
//
// Every change is announced as a workspace change carrying `collection` (the id), so that what
// shows the auth in force can follow, also edits kept without Save. Auth edits are kept however
// the modal closes, so each asks for the write as it is made, leaving the sidebar as drawn; Save
// also stores the base URL and redraws the sidebar, whose base URL badge follows.
import { findCollection, blankColAuth } from '../core/model.js';
import { store, notify } from '../store.js';

const COL_AUTH_FIELDS = Object.freeze(['token', 'user', 'pass', 'key', 'value']);

export function collectionById(colId) {
  return findCollection(store.state, colId);
}

// The collection's default auth, a blank one given first when it has none; null once the
// collection is gone.
export function colAuthOf(colId) {
  const col = collectionById(colId);
  if (!col) return null;
  if (!col.colAuth || typeof col.colAuth !== 'object') col.colAuth = blankColAuth();
  return col.colAuth;
}

function edited(colId) {
  notify('workspace', { persist: true, redraw: false, collection: colId });
}

export function setColAuthType(colId, type) {
  const auth = colAuthOf(colId);
  if (!auth) return;
  auth.type = type;
  edited(colId);
}

// Every keystroke of an auth field; the values of the other types stay in the record.
export function setColAuthField(colId, field, text) {
  const auth = colAuthOf(colId);
  if (!auth || !COL_AUTH_FIELDS.includes(field)) return;
  auth[field] = text;
  edited(colId);
}

// Save: the base URL trimmed and the auth type. False when the collection is gone.
export function saveColSettings(colId, { baseUrl, type }) {
  const col = collectionById(colId);
  if (!col) return false;
  col.baseUrl = String(baseUrl ?? '').trim();
  colAuthOf(colId).type = type;
  notify('workspace', { persist: true, collection: colId });
  return true;
}
