// The request editor: name bar, method, URL field, the editor tabs (Params, Headers, Body,
// Auth) and their counters. Everything here edits the active tab's working copy.
import { urlToParams, urlWithQuery, extractPathParams, alignPathParams } from '../core/url.js';
import { countActiveRows } from '../core/rows.js';
import { store } from '../store.js';
import { saveCurrentToState, rememberEditorTab } from './tabs.js';
import { renderSidebar } from './sidebar.js';
import { scheduleSave } from './datafile.js';
import { showToast } from './toasts.js';
import { buildKVTable, refillKVTable } from './kv-table.js';
import { buildComputedHeaders } from './computed-headers.js';
import { element, textField } from './dom.js';

const $ = window.jQuery;

const UNTITLED = 'Untitled request';

const BODY_KINDS = Object.freeze([
  { id: 'none', label: 'none' },
  { id: 'json', label: 'JSON' },
  { id: 'xml', label: 'XML' },
  { id: 'text', label: 'Text' },
  { id: 'form', label: 'Form' },
]);

const BODY_PLACEHOLDERS = Object.freeze({
  json: '{\n  "key": "value"\n}',
  xml: '<?xml version="1.0"?>\n<root>\n  <key>value</key>\n</root>',
  text: 'Plain text body...',
});

function showCount($badge, count) {
  $badge.text(count > 0 ? String(count) : '').toggle(count > 0);
}

export function updateCounts() {
  showCount($('#cnt-params'), countActiveRows(store.current?.params));
  showCount($('#cnt-headers'), countActiveRows(store.current?.headers));
}

// Rewrites the query of the URL field and of the working copy from the parameter rows.
export function paramsToUrl() {
  const url = urlWithQuery($('#url-input').val(), store.current.params);
  $('#url-input').val(url);
  store.current.url = url;
}

function onParamsChange() {
  updateCounts();
  paramsToUrl();
}

// Laid out on the key-value table's columns so that names and values line up with the
// parameter rows above; the outer columns stay empty.
function buildPathVariableTable(rows) {
  const table = element('table', 'kv-table with-check path-vars-table');
  const head = element('tr');
  head.append(element('th', 'kv-check-col'), element('th', '', 'variable'), element('th', '', 'value'), element('th', 'kv-del-col'));
  const thead = element('thead');
  thead.append(head);
  const body = element('tbody');
  for (const row of rows) {
    const input = textField('kv-input path-var-value', row.v, 'value');
    $(input).on('input', () => { row.v = input.value; });
    const valueCell = element('td');
    valueCell.append(input);
    const tr = element('tr');
    tr.append(element('td'), element('td', 'path-var-name', row.k), valueCell, element('td'));
    body.append(tr);
  }
  table.append(thead, body);
  return table;
}

// The path variables the Params tab shows, to tell whether a URL edit changed them.
let drawnPathNames = [];

// The URL alone decides which path variables exist; values follow their names.
export function buildPathParamsSection() {
  const current = store.current;
  if (!Array.isArray(current.pathParams)) current.pathParams = [];
  const names = extractPathParams(current.url);
  drawnPathNames = names;
  if (names.length === 0) return null;
  current.pathParams = alignPathParams(current.pathParams, names);
  const section = element('div', 'path-vars');
  section.append(element('div', 'section-label', 'Path Variables'), buildPathVariableTable(current.pathParams));
  return section;
}

function buildParamsTab() {
  const nodes = [buildKVTable(store.current.params, onParamsChange, false, true, false)];
  const pathSection = buildPathParamsSection();
  if (pathSection) nodes.push(pathSection);
  return nodes;
}

function buildHeadersTab() {
  if (!Array.isArray(store.current.headers)) store.current.headers = [];
  return [buildKVTable(store.current.headers, updateCounts, true, false, false), buildComputedHeaders()];
}

function buildBodyToolbar(kind) {
  const bar = element('div', 'body-toolbar');
  bar.append(element('span', 'section-label', 'Body'));
  for (const { id, label } of BODY_KINDS) {
    const button = element('button', id === kind ? 'body-type-btn active' : 'body-type-btn', label);
    button.dataset.bodyType = id;
    $(button).on('click', () => {
      store.current.bodyType = id;
      renderTab();
    });
    bar.append(button);
  }
  return bar;
}

function buildBodyEditor(kind) {
  const current = store.current;
  if (kind === 'none') return element('div', 'body-none', 'No body will be sent with this request.');
  if (kind === 'form') {
    if (!Array.isArray(current.formData)) current.formData = [];
    return buildKVTable(current.formData, null, false, false, true);
  }
  const editor = element('textarea');
  editor.id = 'body-editor';
  editor.spellcheck = false;
  editor.placeholder = BODY_PLACEHOLDERS[kind] ?? '';
  editor.value = current.body ?? '';
  $(editor).on('input', () => { current.body = editor.value; });
  return editor;
}

function buildBodyTab() {
  if (!store.current.bodyType) store.current.bodyType = 'json';
  const kind = store.current.bodyType;
  return [buildBodyToolbar(kind), buildBodyEditor(kind)];
}

// The Auth panel comes with request authentication; until then the tab is empty.
const TAB_BUILDERS = {
  params: buildParamsTab,
  headers: buildHeadersTab,
  body: buildBodyTab,
  auth: () => [],
};

export function renderTab() {
  const content = document.getElementById('tab-content');
  content.replaceChildren();
  if (!store.current) return;
  $('#tabs-row .tab').removeClass('active')
    .filter((_, tab) => tab.dataset.tab === store.activeTab).addClass('active');
  content.append(...(TAB_BUILDERS[store.activeTab]?.() ?? []));
}

function samePathNames(url) {
  const names = extractPathParams(url);
  return names.length === drawnPathNames.length && names.every((name, idx) => name === drawnPathNames[idx]);
}

// A URL edit that leaves the path variables as they are only changes the parameter rows, which
// the drawn table takes over in place; anything else redraws the tab.
function refreshParamsTab(url) {
  const table = document.querySelector('#tab-content .kv-block');
  if (!(table && samePathNames(url) && refillKVTable(table, store.current.params))) renderTab();
}

// Set while the URL field rebuilds the rows, so that a nested input event is ignored.
let syncingUrl = false;

function onUrlInput() {
  if (!store.current || syncingUrl) return;
  syncingUrl = true;
  try {
    const url = String($('#url-input').val());
    store.current.url = url;
    store.current.params = urlToParams(url).map((row) => ({ ...row, enabled: true }));
    updateCounts();
    if (store.activeTab === 'params') refreshParamsTab(url);
  } finally {
    syncingUrl = false;
  }
}

function typedName() {
  return String($('#req-name-input').val()).trim() || UNTITLED;
}

// The name the working copy had when the field took the focus, for Escape.
let nameAtFocus = '';

function wireNameField() {
  const $name = $('#req-name-input');
  $name.on('focus', () => { nameAtFocus = store.current?.name ?? ''; });
  $name.on('input', () => {
    if (store.current) store.current.name = typedName();
  });
  $name.on('blur', () => {
    if (!store.current) return;
    const name = typedName();
    $name.val(name);
    store.current.name = name;
    saveCurrentToState();
    scheduleSave();
    renderSidebar();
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

export function wireEditor() {
  wireNameField();
  $('#method-select').on('change', () => {
    if (store.current) store.current.method = String($('#method-select').val());
  });
  $('#url-input').on('input', onUrlInput);
  $('#tabs-row').on('click', '.tab', (event) => {
    if (!store.current) return;
    saveCurrentToState();
    rememberEditorTab(event.currentTarget.dataset.tab);
    renderTab();
  });
}
