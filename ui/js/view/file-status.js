// The data file in the top bar: its name or "no file linked", the banner while unlinked, the
// open, new and export buttons, and what the user is told about loads and writes.
import { dataFileText, fileNameOf, DATA_FILE_NAME } from '../core/datafile.js';
import { errorText } from '../core/error-text.js';
import { store, onChange } from '../store.js';
import { openFile, newFile } from '../actions/datafile.js';
import { dlgAlert } from './widgets/dialogs.js';
import { showToast } from './widgets/toasts.js';

const $ = window.jQuery;

const BLOB_URL_LIFETIME_MS = 60_000;

const SAVE_FAILURE_TOAST_MS = 6000;

// The linked file's name; while its last write failed, a warning the eye is drawn to, with the
// reason in the tooltip.
function updateFileStatus(msg) {
  const path = store.dataFilePath;
  const failure = path ? store.saveFailure : null;
  $('#file-banner').toggleClass('show', !path);
  $('#file-status')
    .text(!path ? 'no file linked' : `${failure ? '⚠ Not saved: ' : ''}${fileNameOf(path)}`)
    .toggleClass('save-failed', Boolean(failure))
    .attr('title', failure ? `The last save failed: ${failure}` : null);
  if (path && msg === 'saved') showToast('Saved', 'success', 1800);
}

function onFileChange({ saved, saveFailure, path, failure }) {
  if (failure !== undefined) {
    dlgAlert('Could not read file', failure);
    return;
  }
  if (saveFailure !== undefined) showToast(`Could not save ${fileNameOf(path)}: ${saveFailure}`, 'error', SAVE_FAILURE_TOAST_MS);
  updateFileStatus(saved ? 'saved' : undefined);
}

function exportData() {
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

export function wireFileStatus() {
  onChange('file', onFileChange);
  $('#open-file-btn, #banner-open-btn').on('click', openFile);
  $('#new-file-btn').on('click', newFile);
  $('#export-data-btn').on('click', exportData);
}
