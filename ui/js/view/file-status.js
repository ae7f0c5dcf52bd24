// Linking the data file: restore at start, open, new, debounced writes, status and export.
import { dataFileText, readDataFileText, fileNameOf, DATA_FILE_NAME } from '../core/datafile.js';
import { seedWorkspace } from '../core/model.js';
import { store, STORAGE_KEYS } from '../store.js';
import { host } from '../host.js';
import { dlgAlert } from './dialogs.js';
import { showToast } from './toasts.js';
import { renderAll } from './render.js';
import { replaceWorkspace } from './tabs.js';

const $ = window.jQuery;

const SAVE_DEBOUNCE_MS = 500;
const BLOB_URL_LIFETIME_MS = 60_000;
const JSON_FILTERS = [{ name: 'JSON', extensions: ['json'] }];

function rememberPath(path) {
  store.storedDataPath = path;
  try {
    localStorage.setItem(STORAGE_KEYS.dataPath, path);
  } catch (error) {
    console.error('Data file path not stored:', error);
  }
}

function forgetStoredPath() {
  store.storedDataPath = null;
  try {
    localStorage.removeItem(STORAGE_KEYS.dataPath);
  } catch (error) {
    console.error('Data file path not removed:', error);
  }
}

function errorText(error) {
  return typeof error === 'string' ? error : (error?.message ?? String(error));
}

// True when the file became the workspace. A failure leaves workspace and link untouched.
export async function loadFromPath(path) {
  let workspace;
  try {
    workspace = readDataFileText(await host.invoke('read_data', { path }));
  } catch (error) {
    dlgAlert('Could not read file', errorText(error));
    return false;
  }
  const reopenReqId = replaceWorkspace(workspace);
  store.dataFilePath = path;
  rememberPath(path);
  updateFileStatus();
  renderAll(reopenReqId);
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
    forgetStoredPath();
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
  store.dataFilePath = path;
  rememberPath(path);
  const reopenReqId = replaceWorkspace(seedWorkspace());
  await writeFile();
  updateFileStatus();
  renderAll(reopenReqId);
}

export async function writeFile() {
  const path = store.dataFilePath;
  if (!path) return;
  try {
    await host.invoke('write_data', { path, content: dataFileText(store.state) });
  } catch (error) {
    console.error('Save failed:', error);
    return;
  }
  updateFileStatus('saved');
}

export function scheduleSave() {
  clearTimeout(store.saveTimer);
  store.saveTimer = setTimeout(() => {
    store.saveTimer = null;
    writeFile();
  }, SAVE_DEBOUNCE_MS);
}

export function updateFileStatus(msg) {
  const path = store.dataFilePath;
  $('#file-banner').toggleClass('show', !path);
  if (!path) {
    $('#file-status').text('no file linked');
    return;
  }
  $('#file-status').text(fileNameOf(path));
  if (msg === 'saved') showToast('Saved', 'success', 1800);
}

export function exportData() {
  try {
    const blob = new Blob([dataFileText(store.state)], { type: 'application/json' });
    const url = URL.createObjectURL(blob);
    const link = document.createElement('a');
    link.href = url;
    link.download = DATA_FILE_NAME;
    document.body.append(link);
    link.click();
    link.remove();
    // The engine may read the blob after click() returns; release it well after that.
    setTimeout(() => URL.revokeObjectURL(url), BLOB_URL_LIFETIME_MS);
    showToast('Data exported successfully');
  } catch (error) {
    showToast(`Export failed: ${errorText(error)}`, 'error');
  }
}

export function wireDataFileButtons() {
  $('#open-file-btn, #banner-open-btn').on('click', openFile);
  $('#new-file-btn').on('click', newFile);
  $('#export-data-btn').on('click', exportData);
}
