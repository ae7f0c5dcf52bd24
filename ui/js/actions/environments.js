// Environments: create, rename, delete, activate, and edits of their variables. Each change is
// announced under 'environments' (detail { change, envId }) and then as a workspace change
// that must reach the file; that one carries redraw: false, so views of the collections
// need not redraw for it. Dialogs are the caller's; an environment is looked up again by id,
// since it may be gone by the time a dialog is answered.
import { uid } from '../core/model.js';
import { newEnvironmentRecord, renamedName } from '../core/environments.js';
import { store, notify } from '../store.js';
import { rowEdits } from './rows.js';

function findEnvironment(envId) {
  return store.state.environments?.find((env) => env.id === envId) ?? null;
}

function announce(change, envId) {
  notify('environments', { change, envId });
  notify('workspace', { persist: true, redraw: false });
}

// Appended at the end; the active environment stays as it was.
export function createEnvironment(name) {
  const env = newEnvironmentRecord(uid(), name);
  if (!Array.isArray(store.state.environments)) store.state.environments = [];
  store.state.environments.push(env);
  announce('created', env.id);
  return env.id;
}

// True when the name changed. An empty or unchanged name changes nothing and writes nothing.
export function renameEnvironment(envId, typed) {
  const env = findEnvironment(envId);
  const name = env && renamedName(env.name, typed);
  if (!name) return false;
  env.name = name;
  announce('renamed', envId);
  return true;
}

// Deleting the active environment leaves none active.
export function removeEnvironment(envId) {
  const env = findEnvironment(envId);
  if (!env) return;
  store.state.environments = store.state.environments.filter((other) => other !== env);
  if (store.state.activeEnvId === envId) store.state.activeEnvId = null;
  announce('removed', envId);
}

// envId null: no environment. An id no environment has changes nothing.
export function activateEnvironment(envId) {
  if (envId !== null && !findEnvironment(envId)) return;
  store.state.activeEnvId = envId;
  announce('activated', envId);
}

function variablesEdited(envId) {
  if (!findEnvironment(envId)) return;
  announce('variables', envId);
}

// The edits of the environment's variables table: a name or value typed, a row added or removed.
export function variableRowEdits(envId) {
  return rowEdits(() => variablesEdited(envId));
}

// The list the variables table shows, which its edits change in place. A hand-edited file may
// lack it; the empty list made here reaches the file with the next write.
export function variableRowsOf(envId) {
  const env = findEnvironment(envId);
  if (!env) return null;
  if (!Array.isArray(env.vars)) env.vars = [];
  return env.vars;
}
