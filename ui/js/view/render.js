// Redraws every region that depends on the workspace, after a data file was loaded or created.
import { renderSidebar } from './sidebar.js';
import { loadRequest } from './tabs.js';
import { updateFileStatus } from './datafile.js';

// reopenReqId: the request that was active before the workspace was replaced; it is opened
// afresh from the new workspace when that holds it.
export function renderAll(reopenReqId = null) {
  renderSidebar();
  if (reopenReqId) loadRequest(reopenReqId);
  updateFileStatus();
}
