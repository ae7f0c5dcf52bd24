// Page-wide state shared by every view module. One object, so that a reassignment made by
// one module (a new workspace, another active tab) is seen by all the others.
import { seedWorkspace } from './core/model.js';

export const STORAGE_KEYS = Object.freeze({
  dataPath: 'lapi_data_path',
  sidebarWidth: 'lapi_sb_width',
  theme: 'lapi_theme',
});

export const store = {
  state: seedWorkspace(),
  // The linked data file. Stays null until the stored path has been confirmed by a
  // successful load, so nothing is written to a file we could not read.
  dataFilePath: null,
  storedDataPath: readStoredDataPath(),
  saveTimer: null,
  tabs: [],
  activeTabIdx: -1,
  current: null,
  activeReqId: null,
  activeTab: 'params',
  lastResponseText: null,
  consoleLogs: [],
};

function readStoredDataPath() {
  try {
    return localStorage.getItem(STORAGE_KEYS.dataPath) || null;
  } catch {
    return null;
  }
}
