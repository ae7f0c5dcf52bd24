// The request editor: name bar, method, URL field, the editor tabs (Params, Headers, Body,
// Auth) and their counters, all showing the active tab's working copy.
import { methodOf } from '../../core/model.js';
import { countActiveRows, rowIsOn } from '../../core/rows.js';
import { store, onChange } from '../../store.js';
import { chooseEditorTab } from '../../actions/tabs.js';
import { typeName, commitName, setUrl } from '../../actions/draft.js';
import { showToast } from '../widgets/toasts.js';
import { showVariables, redrawVariables, redrawAllVariables } from '../widgets/variable-field.js';
import { activeVariables } from '../../actions/variables.js';
import { buildParamsTab, refreshParamsTab } from './params-tab.js';
import { buildHeadersTab, refreshComputedPreview } from './headers-tab.js';
import { buildBodyTab, refreshBodyVariables } from './body-tab.js';
import { showMethod, wireMethodSelect } from './method-select.js';
import { isWebSocketRequest } from '../../core/websocket.js';
import { buildAuthPanel, stopAuthCountdown, refreshInheritedAuth } from './auth-tab.js';
import { buildChecksTab } from './checks-tab.js';
import { buildSettingsTab } from './settings-tab.js';

const $ = window.jQuery;

const TAB_BUILDERS = {
  params: buildParamsTab,
  headers: buildHeadersTab,
  body: buildBodyTab,
  auth: buildAuthPanel,
  checks: buildChecksTab,
  settings: buildSettingsTab,
};

function showCount($badge, count) {
  $badge.text(count > 0 ? String(count) : '').toggle(count > 0);
}

function updateCounts() {
  showCount($('#cnt-params'), countActiveRows(store.current?.params));
  showCount($('#cnt-headers'), countActiveRows(store.current?.headers));
  showCount($('#cnt-checks'), (store.current?.checks ?? []).filter(rowIsOn).length);
}

function renderTab() {
  const content = document.getElementById('tab-content');
  stopAuthCountdown();
  content.replaceChildren();
  if (!store.current) return;
  $('#tabs-row .tab').removeClass('active')
    .filter((_, tab) => tab.dataset.tab === store.activeEditorTab).addClass('active');
  content.append(...(TAB_BUILDERS[store.activeEditorTab]?.() ?? []));
}

function showEmptyState() {
  $('#request-area').hide();
  $('#empty-state').show();
  stopAuthCountdown();
  document.getElementById('tab-content').replaceChildren();
}

// The whole editor, drawn again for the tab that became active.
function renderEditor() {
  const current = store.current;
  if (!current) {
    showEmptyState();
    return;
  }
  $('#empty-state').hide();
  $('#request-area').css('display', 'contents');
  $('#req-name-input').val(current.name);
  showMethod(methodOf(current));
  showKind();
  showUrl();
  renderTab();
  updateCounts();
}

// A WebSocket request has no method to choose: its handshake is a GET of its own.
function showKind() {
  document.getElementById('url-bar').classList.toggle('websocket', isWebSocketRequest(store.current));
}

function showUrl() {
  const input = document.getElementById('url-input');
  input.value = store.current.url;
  redrawVariables(input);
}

// The environment or its variables changed: every token is looked up again.
function onEnvironmentsChange() {
  refreshBodyVariables();
  redrawAllVariables();
}

// What the rest of the editor shows of an edit of the working copy.
function onDraftEdit({ field }) {
  if (field === 'url') {
    showKind();
    updateCounts();
    if (store.activeEditorTab === 'params' && !refreshParamsTab()) renderTab();
  } else if (field === 'method') {
    showMethod(methodOf(store.current));
  } else if (field === 'params') {
    showUrl();
    updateCounts();
  } else if (field === 'headers' || field === 'checks') {
    updateCounts();
  } else if (field === 'bodyType') {
    renderTab();
  } else if (field === 'request') {
    renderEditor();
  } else if (field === 'auth' && store.activeEditorTab === 'headers') {
    refreshComputedPreview();
  }
}

// Set while the URL field rebuilds the rows, so that a nested input event is ignored.
let syncingUrl = false;

function onUrlInput() {
  if (syncingUrl) return;
  syncingUrl = true;
  try {
    setUrl(String($('#url-input').val()));
  } finally {
    syncingUrl = false;
  }
}

// The name the working copy had when the field took the focus, for Escape.
let nameAtFocus = '';

function wireNameField() {
  const $name = $('#req-name-input');
  $name.on('focus', () => { nameAtFocus = store.current?.name ?? ''; });
  $name.on('input', () => typeName($name.val()));
  $name.on('blur', () => {
    if (!store.current) return;
    commitName($name.val());
    $name.val(store.current.name);
    showToast('Request renamed', 'success', 1600);
  });
  $name.on('keydown', (event) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      event.currentTarget.blur();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      $name.val(nameAtFocus);
      event.currentTarget.blur();
    }
  });
}

// Collection settings change what a request inherits, saved or not (the modal keeps auth
// edits however it closes): the Auth tab's banner and the Headers tab's preview follow at once.
function onCollectionChange({ collection }) {
  if (!collection || !store.current) return;
  if (store.activeEditorTab === 'auth') refreshInheritedAuth();
  else if (store.activeEditorTab === 'headers') refreshComputedPreview();
}

export function wireEditor() {
  onChange('tabs', renderEditor);
  onChange('workspace', onCollectionChange);
  onChange('editorTab', renderTab);
  onChange('draft', onDraftEdit);
  onChange('environments', onEnvironmentsChange);
  wireNameField();
  wireMethodSelect();
  $('#url-input').on('input', onUrlInput);
  showVariables(document.getElementById('url-input'), activeVariables);
  $('#tabs-row').on('click', '.tab', (event) => chooseEditorTab(event.currentTarget.dataset.tab));
}
