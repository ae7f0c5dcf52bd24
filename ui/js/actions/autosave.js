// The debounced write: every change that must reach the data file asks for one write of the
// whole workspace, half a second after the last such change.
import { onChange } from '../store.js';
import { writeFile } from './datafile.js';

const SAVE_DEBOUNCE_MS = 500;

// The pending write, if any.
let saveTimer = null;

export function scheduleSave() {
  clearTimeout(saveTimer);
  saveTimer = setTimeout(() => {
    saveTimer = null;
    writeFile();
  }, SAVE_DEBOUNCE_MS);
}

export function startAutosave() {
  return onChange('workspace', ({ persist }) => {
    if (persist) scheduleSave();
  });
}
