// The composition root: wire every view to the store, start the debounced write, apply the
// stored look, restore the linked data file, and show the seed workspace when none is linked.
import { host } from './host.js';
import { store, notify } from './store.js';
import { startAutosave } from './actions/autosave.js';
import { restoreFileHandle } from './actions/datafile.js';
import { loadRequest } from './actions/tabs.js';
import { wireSidebarResize, applyStoredSidebarWidth, wireContextMenuBlock } from './view/layout.js';
import { wireThemePicker, applyStoredTheme } from './view/themes.js';
import { wireFileStatus } from './view/file-status.js';
import { wireSidebar } from './view/sidebar.js';
import { wireTabBar } from './view/tab-bar.js';
import { wireEditor } from './view/editor/editor.js';
import { wireRequestCode } from './view/request-code.js';
import { wireResponse } from './view/response/response.js';
import { wireConsole } from './view/console.js';
import { wireEnvironments } from './view/environments.js';
import { wireImport } from './view/import.js';
import { wireHelp } from './view/help.js';
import { wireLogoPulse } from './view/logo.js';
import { openColSettings } from './view/collection-settings.js';
import { wireRunner, openRunner } from './view/runner.js';
import { loadCodeEditor } from './view/editor/body-tab.js';
import { wireSettings } from './view/settings.js';
import { wireCookies } from './view/cookies.js';
import { setSecretAsker } from './actions/network.js';
import { dlgSecret } from './view/widgets/dialogs.js';

const $ = window.jQuery;

// Synchronous and complete before the first host call, so every control is live while the
// restore is pending.
function wireControls() {
  startAutosave();
  wireTabBar();
  wireSidebarResize();
  applyStoredSidebarWidth();
  wireThemePicker();
  applyStoredTheme();
  wireFileStatus();
  wireContextMenuBlock();
  wireSidebar({ openColSettings, openRunner });
  wireEditor();
  wireRequestCode();
  wireResponse();
  wireEnvironments();
  wireImport();
  wireHelp();
  wireConsole();
  wireRunner();
  wireLogoPulse();
  wireSettings();
  wireCookies();
  // Where no secret store answers, a secret is asked for once per run with the page's own
  // prompt and kept in memory only.
  setSecretAsker(({ label }) => dlgSecret('Password needed', label));
}

function showSeedWorkspace() {
  notify('file');
  notify('workspace', { persist: false });
  const first = store.state.collections[0]?.requests?.[0];
  if (first) loadRequest(first.id);
  else notify('tabs');
}

async function start() {
  wireControls();
  await restoreFileHandle();
  if (!store.dataFilePath) showSeedWorkspace();
  // Lets automation (browser tests, WebDriver) know the start-up has settled.
  document.documentElement.dataset.ready = 'true';
  // The code editor's module is the page's largest: it loads once the page is ready.
  setTimeout(loadCodeEditor);
}

if (host) $(start);
