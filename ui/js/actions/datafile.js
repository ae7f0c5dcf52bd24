// The data file the workspace is linked to: restored at start, opened, created and written.
// What the user must be told is announced under 'file'; the file view says it.
import { dataFileText, readDataFileText, DATA_FILE_NAME } from '../core/datafile.js';
import { seedWorkspace, getReqById } from '../core/model.js';
import { errorText } from '../core/error-text.js';
import { store, notify } from '../store.js';
import { host } from '../host.js';
import { writePreference, forgetPreference } from '../preferences.js';
import { loadRequest, forgetAllTabs } from './tabs.js';

const JSON_FILTERS = [{ name: 'JSON', extensions: ['json'] }];
const SAVE_DEBOUNCE_MS = 500;

// The pending debounced write, if any.
let saveTimer = null;

function link(path) {
  store.dataFilePath = path;
  store.saveFailure = null;
  store.storedDataPath = path;
  writePreference('dataPath', path);
}

// The workspace takes the place of the current one. Every tab is dropped, so that no working
// copy of the old workspace can be committed into the new one (ids may repeat across files);
// the request that was active opens afresh when the new workspace holds it.
export function replaceWorkspace(workspace) {
  const reopenReqId = store.activeReqId;
  forgetAllTabs();
  store.state = workspace;
  notify('workspace', { persist: false });
  if (reopenReqId && getReqById(workspace, reopenReqId)) loadRequest(reopenReqId);
  else notify('tabs');
}

// True when the file became the workspace. A failure leaves workspace and link untouched.
export async function loadFromPath(path) {
  let workspace;
  try {
    workspace = readDataFileText(await host.invoke('read_data', { path }));
  } catch (error) {
    notify('file', { failure: errorText(error) });
    return false;
  }
  await writePendingSave();
  link(path);
  notify('file');
  replaceWorkspace(workspace);
  return true;
}

export async function restoreFileHandle() {
  const path = store.storedDataPath;
  if (!path) return;
  let exists;
  try {
    exists = await host.invoke('file_exists', { path });
  } catch (error) {
    console.error('Restore failed:', error);
    return;
  }
  if (!exists) {
    store.dataFilePath = null;
    store.storedDataPath = null;
    forgetPreference('dataPath');
    return;
  }
  // On failure the stored path is kept: the file is still there and may be readable next time
  // (a sync tool mid-write, a permission fixed). It is not linked for this run, so never written.
  await loadFromPath(path);
}

export async function openFile() {
  let chosen;
  try {
    chosen = await host.openDialog({ filters: JSON_FILTERS, multiple: false });
  } catch (error) {
    console.error('Open file error:', error);
    return;
  }
  const path = Array.isArray(chosen) ? chosen[0] : chosen;
  if (!path) return;
  await loadFromPath(path);
}

export async function newFile() {
  let path;
  try {
    path = await host.saveDialog({ defaultPath: DATA_FILE_NAME, filters: JSON_FILTERS });
  } catch (error) {
    console.error('New file error:', error);
    return;
  }
  if (!path) return;
  await writePendingSave();
  link(path);
  notify('file');
  replaceWorkspace(seedWorkspace());
  await writeFile();
}

// Writes the whole workspace to the linked file now; with no file linked, does nothing. A
// failure, of the host or of making the text, is announced every time, and the next write
// tries again. What is remembered belongs to the file still linked when the answer comes.
export async function writeFile() {
  const path = store.dataFilePath;
  if (!path) return;
  try {
    await host.invoke('write_data', { path, content: dataFileText(store.state) });
  } catch (error) {
    console.error('Save failed:', error);
    const failure = errorText(error);
    if (store.dataFilePath === path) store.saveFailure = failure;
    notify('file', { saveFailure: failure, path });
    return;
  }
  if (store.dataFilePath === path) store.saveFailure = null;
  notify('file', { saved: true });
}

// One write, half a second after the last of a burst of calls, of the workspace at that time.
export function scheduleSave() {
  clearTimeout(saveTimer);
  saveTimer = setTimeout(() => {
    saveTimer = null;
    writeFile();
  }, SAVE_DEBOUNCE_MS);
}

// A change still waiting for its write belongs to the file linked now: written there before
// another file is linked, never to the next one.
async function writePendingSave() {
  if (saveTimer === null) return;
  clearTimeout(saveTimer);
  saveTimer = null;
  await writeFile();
}
