// Environments: the picker under the top bar's env button with its label, and the
// environments modal with one card per environment.
import { getEnv } from '../core/model.js';
import { cardStartsOpen, varCountLabel } from '../core/environments.js';
import { store, onChange } from '../store.js';
import {
  createEnvironment, renameEnvironment, removeEnvironment, activateEnvironment, variableRowEdits, variableRowsOf,
} from '../actions/environments.js';
import { element, closeOnOutsideClick } from './widgets/dom.js';
import { buildKVTable } from './widgets/kv-table.js';
import { dlgPrompt, dlgConfirm, openModal, closeModal, closeOnBackdropClick } from './widgets/dialogs.js';

const $ = window.jQuery;

const PICKER_GAP = 4;
// Keeps a picker opened near the window's right edge whole on screen.
const PICKER_EDGE_ROOM = 8;
const MODAL = '#env-modal';

function environments() {
  return store.state.environments ?? [];
}

function environmentById(envId) {
  return environments().find((env) => env.id === envId) ?? null;
}

function drawActiveEnvName() {
  $('#active-env-name').text(getEnv(store.state)?.name ?? 'none');
}

// The picker

function closePicker() {
  $('#env-dropdown').remove();
}

function pickerItem(envId, name, active) {
  const item = element('button', active ? 'env-dropdown-item active-env' : 'env-dropdown-item');
  if (envId !== null) item.dataset.env = envId;
  item.append(element('span', 'env-check', active ? '✓' : ''), element('span', 'env-dropdown-name', name));
  return item;
}

// Built afresh on every click of the button, so a second click shows the list again rather
// than closing it.
function openPicker(button) {
  closePicker();
  const activeId = getEnv(store.state)?.id ?? null;
  const list = element('div');
  list.id = 'env-dropdown';
  list.append(pickerItem(null, 'No environment', activeId === null));
  if (environments().length > 0) {
    list.append(element('div', 'env-dropdown-sep'));
    list.append(...environments().map((env) => pickerItem(env.id, env.name, env.id === activeId)));
  }
  $(list).on('click', '.env-dropdown-item', (event) => {
    closePicker();
    activateEnvironment(event.currentTarget.dataset.env ?? null);
  });
  const anchor = button.getBoundingClientRect();
  list.style.top = `${anchor.bottom + PICKER_GAP}px`;
  list.style.left = `${anchor.left}px`;
  document.body.append(list);
  const overflow = list.getBoundingClientRect().right - (window.innerWidth - PICKER_EDGE_ROOM);
  if (overflow > 0) list.style.left = `${Math.max(PICKER_EDGE_ROOM, anchor.left - overflow)}px`;
}

// The modal's cards

function cardHead(env) {
  const active = env.id === store.state.activeEnvId;
  const head = element('div', 'env-block-head');
  const field = element('input', 'env-name-input');
  field.type = 'text';
  field.spellcheck = false;
  field.autocomplete = 'off';
  const rename = element('button', 'env-rename-btn', '✎');
  rename.title = 'Rename';
  head.append(element('span', 'env-chevron', '►'), element('span', 'env-name', env.name), field, rename);
  if (active) head.append(element('span', 'env-active-pill', 'active'));
  const count = varCountLabel(env.vars);
  if (count) head.append(element('span', 'env-var-count', count));
  head.append(element('button', 'env-use-btn', 'use'), element('button', 'env-del-btn', 'del'));
  return head;
}

function buildCard(env) {
  const card = element('div', 'env-block');
  card.classList.toggle('open', cardStartsOpen(store.state, env));
  card.classList.toggle('active-env', env.id === store.state.activeEnvId);
  card.dataset.env = env.id;
  const body = element('div', 'env-block-body');
  body.append(buildKVTable(variableRowsOf(env.id), variableRowEdits(env.id)));
  card.append(cardHead(env), body);
  return card;
}

function renderEnvModal() {
  document.getElementById('env-list').replaceChildren(...environments().map(buildCard));
}

function drawnCardsOf(envId) {
  return [...document.getElementById('env-list').children].filter((card) => card.dataset.env === envId);
}

// A rename changes one card's name; the others keep their open or collapsed state.
function showName(envId) {
  const env = environmentById(envId);
  if (!env) return;
  for (const card of drawnCardsOf(envId)) card.querySelector('.env-name').textContent = env.name;
}

// The count follows edits of the variables, for when the card is collapsed again.
function showVarCount(envId) {
  const label = varCountLabel(environmentById(envId)?.vars);
  for (const card of drawnCardsOf(envId)) {
    let badge = card.querySelector('.env-var-count');
    if (!label) {
      badge?.remove();
      continue;
    }
    if (!badge) {
      badge = element('span', 'env-var-count');
      card.querySelector('.env-use-btn').before(badge);
    }
    badge.textContent = label;
  }
}

function onEnvironmentsChange({ change, envId }) {
  drawActiveEnvName();
  if (change === 'variables') showVarCount(envId);
  else if (change === 'renamed') showName(envId);
  // Captures change variables at every send of a run: the cards follow only while shown.
  else if (change !== 'captured' || $(MODAL).hasClass('open')) renderEnvModal();
}

// A workspace read from a file (or the seed at start) brings its own environments.
function onWorkspaceChange({ commit, redraw }) {
  if (commit || redraw === false) return;
  drawActiveEnvName();
  if ($(MODAL).hasClass('open')) renderEnvModal();
}

// Renaming in place

function cardOf(event) {
  return event.currentTarget.closest('.env-block');
}

function startRename(card) {
  const head = card.querySelector('.env-block-head');
  const field = head.querySelector('.env-name-input');
  field.value = head.querySelector('.env-name').textContent;
  head.classList.add('renaming');
  field.focus();
  field.select();
}

// Every way out of the field ends here: Enter and Escape leave it, and so does a click elsewhere.
function finishRename(field) {
  const head = field.closest('.env-block-head');
  if (!head.classList.contains('renaming')) return;
  head.classList.remove('renaming');
  renameEnvironment(field.closest('.env-block').dataset.env, field.value);
}

function onRenameKey(event) {
  const field = event.currentTarget;
  if (event.key === 'Enter') {
    event.preventDefault();
    field.blur();
  } else if (event.key === 'Escape') {
    event.preventDefault();
    field.value = field.closest('.env-block-head').querySelector('.env-name').textContent;
    field.blur();
  }
}

// Dialogs

async function askDelete(envId) {
  const env = environmentById(envId);
  if (!env) return;
  const confirmed = await dlgConfirm('Delete environment', `Delete "${env.name}"? This cannot be undone.`, true);
  if (confirmed) removeEnvironment(envId);
}

async function askNewEnvironment() {
  const name = await dlgPrompt('New environment', '', 'Enter a name for the environment');
  if (name !== null) createEnvironment(name);
}

function openEnvModal() {
  renderEnvModal();
  openModal(document.querySelector(MODAL));
}

function wireModal() {
  const overlay = document.querySelector(MODAL);
  $('#open-env-btn').on('click', openEnvModal);
  $('#env-modal-close').on('click', () => closeModal(overlay));
  closeOnBackdropClick(overlay, () => closeModal(overlay));
  $('#new-env-btn').on('click', askNewEnvironment);

  const $list = $('#env-list');
  $list.on('click', '.env-block-head', (event) => {
    if ($(event.target).closest('button, input').length > 0) return;
    cardOf(event).classList.toggle('open');
  });
  $list.on('click', '.env-rename-btn', (event) => startRename(cardOf(event)));
  $list.on('keydown', '.env-name-input', onRenameKey);
  $list.on('focusout', '.env-name-input', (event) => finishRename(event.currentTarget));
  $list.on('click', '.env-use-btn', (event) => activateEnvironment(cardOf(event).dataset.env));
  $list.on('click', '.env-del-btn', (event) => askDelete(cardOf(event).dataset.env));
}

export function wireEnvironments() {
  onChange('environments', onEnvironmentsChange);
  onChange('workspace', onWorkspaceChange);
  closeOnOutsideClick('#env-dropdown, #env-btn', closePicker);
  $('#env-btn').on('click', (event) => {
    // Kept from the page-wide closers, which would remove the list as soon as it opens.
    event.stopPropagation();
    openPicker(event.currentTarget);
  });
  wireModal();
}
