// The debounced write listens for changes that must reach the data file; nobody calls it.
import { onChange } from '../store.js';
import { scheduleSave } from './datafile.js';

export function startAutosave() {
  return onChange('workspace', ({ persist }) => {
    if (persist) scheduleSave();
  });
}
