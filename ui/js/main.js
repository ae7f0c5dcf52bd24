// Start-up: wire every control, apply the stored look, restore the linked data file, and
// show the seed workspace when no file is linked.
import { host } from './host.js';
import { store } from './store.js';
import { wireTabBar, wireSaveButton, loadRequest } from './view/tabs.js';
import { wireSidebarResize, applyStoredSidebarWidth, wireOutsideClickClosers, wireContextMenuBlock } from './view/layout.js';
import { wireThemePicker, applyStoredTheme } from './view/themes.js';
import { wireDataFileButtons, restoreFileHandle, updateFileStatus } from './view/datafile.js';
import { renderSidebar, wireSidebar } from './view/sidebar.js';
import { updateCounts, wireEditor } from './view/editor.js';

const $ = window.jQuery;

// Synchronous and complete before the first host call, so every control is live while the
// restore is pending.
function wireControls() {
  wireTabBar();
  wireSidebarResize();
  applyStoredSidebarWidth();
  wireThemePicker();
  applyStoredTheme();
  wireOutsideClickClosers();
  wireDataFileButtons();
  wireContextMenuBlock();
  wireSidebar();
  wireSaveButton();
  wireEditor();
}

function renderSeedView() {
  updateFileStatus();
  renderSidebar();
  const first = store.state.collections[0]?.requests?.[0];
  if (first) loadRequest(first.id);
  updateCounts();
}

async function start() {
  wireControls();
  await restoreFileHandle();
  if (!store.dataFilePath) renderSeedView();
  // Lets automation (browser tests, WebDriver) know the start-up has settled.
  document.documentElement.dataset.ready = 'true';
}

if (host) $(start);
