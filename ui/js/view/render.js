// Redraws every region that depends on the workspace, after a data file was loaded or created.
import { store } from '../store.js';
import { renderSidebar } from './sidebar.js';
import { loadRequest } from './tabs.js';
import { updateFileStatus } from './datafile.js';

export function renderAll() {
  renderSidebar();
  if (store.activeReqId) loadRequest(store.activeReqId);
  updateFileStatus();
}
