// The collection settings modal: a collection's base URL prefix and default auth. Created on
// demand and removed on closing; its only link to the workspace is the collection's id.
import {
  collectionById, colAuthOf, setColAuthType, setColAuthField, saveColSettings,
} from '../actions/collection-settings.js';
import { element, textField } from './widgets/dom.js';
import { openModal, closeOnBackdropClick } from './widgets/dialogs.js';
import { showToast } from './widgets/toasts.js';
import { showVariables } from './widgets/variable-field.js';
import { activeVariables } from '../actions/variables.js';

const $ = window.jQuery;

const CLOSE_MS = 220;
// The box's scale-in must have started before the backdrop fades in.
const REVEAL_FRAMES = 2;
const NS = '.colSettings';

const AUTH_TYPES = [
  { type: 'none', label: 'No auth' },
  { type: 'bearer', label: 'Bearer Token' },
  { type: 'basic', label: 'Basic Auth' },
  { type: 'apikey', label: 'API Key' },
];

const AUTH_FIELDS = {
  none: [],
  bearer: [{ label: 'Token', field: 'token', placeholder: 'your-token', secret: true }],
  basic: [
    { label: 'Username', field: 'user', placeholder: 'username' },
    { label: 'Password', field: 'pass', placeholder: 'password', secret: true },
  ],
  apikey: [
    { label: 'Header name', field: 'key', placeholder: 'X-API-Key' },
    { label: 'Key value', field: 'value', placeholder: 'your-api-key', secret: true },
  ],
};

function shownType(type) {
  return AUTH_TYPES.some((option) => option.type === type) ? type : 'none';
}

function textInput(id, className, value, placeholder, type = 'text') {
  const input = textField(className, value, placeholder, type);
  input.id = id;
  return input;
}

function label(forId, text) {
  const node = element('label', 'col-settings-label', text);
  node.htmlFor = forId;
  return node;
}

function buildHead(name) {
  const head = element('div', 'modal-head');
  const title = element('span', 'modal-title col-settings-title', '⚙ Collection settings — ');
  title.append(element('em', 'col-settings-name', name));
  const close = element('button', 'modal-close', '✕');
  close.type = 'button';
  close.title = 'Close';
  head.append(title, close);
  return head;
}

function buildBaseUrlSection(baseUrl) {
  const section = element('div', 'col-settings-section');
  const input = textInput('col-base-url', 'col-settings-input', baseUrl, 'https://api.example.com/v1');
  section.append(
    label('col-base-url', 'Base URL prefix'),
    showVariables(input, activeVariables),
    element('div', 'col-settings-hint', 'Prepended to any request URL that starts with / or is empty. Supports {{variables}}.'),
  );
  return section;
}

function buildAuthSection(type) {
  const section = element('div', 'col-settings-section');
  const select = element('select', 'col-settings-select');
  select.id = 'col-auth-type';
  for (const option of AUTH_TYPES) {
    const node = element('option', '', option.label);
    node.value = option.type;
    select.append(node);
  }
  select.value = shownType(type);
  const fields = element('div');
  fields.id = 'col-auth-fields';
  section.append(label('col-auth-type', 'Default auth (inherited by requests)'), select, fields);
  return section;
}

// The fields of one type, holding what the collection has; a gone collection shows them empty.
function drawAuthFields(overlay, colId, type) {
  const auth = colAuthOf(colId) ?? {};
  const specs = AUTH_FIELDS[type] ?? [];
  const fields = overlay.querySelector('#col-auth-fields');
  fields.className = `col-auth-fields-${specs.length}`;
  fields.replaceChildren(...specs.map(({ label: text, field, placeholder, secret }) => {
    const id = `col-auth-${field}`;
    const input = textInput(id, 'col-settings-input col-auth-input', auth[field], placeholder, secret ? 'password' : 'text');
    input.dataset.field = field;
    const cell = element('div', 'col-auth-field');
    cell.append(label(id, text), showVariables(input, activeVariables));
    return cell;
  }));
}

function buildOverlay(col, type) {
  const overlay = element('div', 'modal-overlay col-settings-overlay');
  const box = element('div', 'modal-box col-settings-box');
  const save = element('button', 'btn-accent col-settings-save', 'Save');
  save.type = 'button';
  save.id = 'col-settings-save';
  box.append(buildHead(col.name), buildBaseUrlSection(col.baseUrl), buildAuthSection(type), save);
  overlay.append(box);
  return overlay;
}

// Removes a settings modal at once, closing or not: a new one replaces it.
function removeOpenModals() {
  $(document).off(NS);
  $('.col-settings-overlay').remove();
}

function closeColSettings(overlay) {
  if (overlay.classList.contains('closing')) return;
  $(document).off(NS);
  if (overlay.contains(document.activeElement)) document.activeElement.blur();
  overlay.classList.add('closing');
  overlay.classList.remove('visible');
  setTimeout(() => overlay.remove(), CLOSE_MS);
}

function save(overlay, colId) {
  const saved = saveColSettings(colId, {
    baseUrl: overlay.querySelector('#col-base-url').value,
    type: overlay.querySelector('#col-auth-type').value,
  });
  if (saved) showToast('Collection settings saved', 'success', 1800);
  else showToast('Collection no longer exists', 'error', 2000);
  closeColSettings(overlay);
}

function wireOverlay(overlay, colId) {
  const $overlay = $(overlay);
  const close = () => closeColSettings(overlay);
  $overlay.on('click', '.modal-close', close);
  closeOnBackdropClick(overlay, close);
  $overlay.on('change', '#col-auth-type', (event) => {
    const type = event.currentTarget.value;
    setColAuthType(colId, type);
    drawAuthFields(overlay, colId, type);
  });
  $overlay.on('input', '.col-auth-input', (event) => {
    setColAuthField(colId, event.currentTarget.dataset.field, event.currentTarget.value);
  });
  $overlay.on('click', '#col-settings-save', () => save(overlay, colId));
  // Wherever the focus is; a field that handled Escape itself (a dialog's) keeps it.
  $(document).on(`keydown${NS}`, (event) => {
    if (event.key === 'Escape' && !event.defaultPrevented) close();
  });
}

export function openColSettings(col) {
  const colId = col?.id;
  const found = colId === undefined ? null : collectionById(colId);
  if (!found) return;
  const auth = colAuthOf(colId);
  removeOpenModals();
  const overlay = buildOverlay(found, auth.type);
  drawAuthFields(overlay, colId, shownType(auth.type));
  wireOverlay(overlay, colId);
  document.body.append(overlay);
  openModal(overlay, REVEAL_FRAMES);
}
