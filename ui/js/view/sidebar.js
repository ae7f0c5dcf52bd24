// The collections tree in the sidebar: folding, the collection menu, and creating and
// deleting requests and collections.
import { findCollection, getReqById } from '../core/model.js';
import { store, onChange } from '../store.js';
import { loadRequest } from '../actions/tabs.js';
import {
  createCollection, renameCollection, toggleCollection, removeCollection, createRequest, removeRequest,
} from '../actions/collections.js';
import { dlgPrompt, dlgConfirm } from './widgets/dialogs.js';
import { element, badge, setBadge, closeOnOutsideClick } from './widgets/dom.js';

const $ = window.jQuery;

// The menu is at least 175 px wide; keeping its left edge this far from the window's right
// edge keeps it whole on screen.
const MENU_EDGE_ROOM = 180;
const MENU_GAP = 2;

// The collection settings modal, handed over by the composition root.
let openColSettings = () => {};

function buildCollectionHeader(col) {
  const header = element('div', col.open ? 'col-header open' : 'col-header');
  header.dataset.col = col.id;
  header.append(element('span', 'col-arrow', '▶'), element('span', 'col-name', col.name));
  if (col.baseUrl) {
    const baseUrl = element('span', 'col-baseurl-badge', col.baseUrl);
    baseUrl.title = col.baseUrl;
    const slot = element('span', 'col-baseurl-slot');
    slot.append(baseUrl);
    header.append(slot);
  }
  const dots = element('button', 'col-dots-btn', '⋯');
  dots.title = 'Collection options';
  header.append(dots);
  return header;
}

function buildRequestItem(req) {
  const item = element('div', req.id === store.activeReqId ? 'req-item active' : 'req-item');
  item.dataset.req = req.id;
  const remove = element('button', 'req-del', '✕');
  remove.title = 'Delete';
  item.append(badge(req.method), element('span', 'req-name', req.name), remove);
  return item;
}

// Requests go in runs of this many, each run skipping style and layout while out of view: a
// box per run instead of per row keeps a collection of thousands of requests quick to redraw.
const ITEMS_PER_RUN = 50;

function buildRequestItems(requests) {
  const items = element('div', 'col-items');
  for (let start = 0; start < requests.length; start += ITEMS_PER_RUN) {
    const run = element('div', 'req-run');
    const slice = requests.slice(start, start + ITEMS_PER_RUN);
    run.style.setProperty('--rows', slice.length);
    run.append(...slice.map(buildRequestItem));
    items.append(run);
  }
  return items;
}

export function renderSidebar() {
  const list = document.createDocumentFragment();
  for (const col of store.state.collections) {
    const block = element('div', 'collection');
    block.dataset.col = col.id;
    const shown = col.open ? col.requests.length : 0;
    block.style.setProperty('--rows', shown);
    block.style.setProperty('--runs', Math.ceil(shown / ITEMS_PER_RUN));
    block.append(buildCollectionHeader(col));
    if (col.open && col.requests.length > 0) block.append(buildRequestItems(col.requests));
    list.append(block);
  }
  document.getElementById('collections-list').replaceChildren(list);
}

function drawnItemOf(reqId) {
  return reqId ? document.querySelector(`#collections-list .req-item[data-req="${CSS.escape(reqId)}"]`) : null;
}

// Only the highlight follows the active tab; the tree itself is as it was.
function markActiveRequest() {
  document.querySelector('#collections-list .req-item.active')?.classList.remove('active');
  drawnItemOf(store.activeReqId)?.classList.add('active');
}

// A commit changes the active request's name and method only. They are written into the drawn
// item: a redraw between a press and its release elsewhere in the tree would swallow the click.
function showCommittedRequest() {
  const item = drawnItemOf(store.activeReqId);
  const req = item && getReqById(store.state, store.activeReqId);
  if (!req) return;
  setBadge(item.querySelector('.badge'), req.method);
  item.querySelector('.req-name').textContent = req.name;
}

// A change that says nothing drawn here changed (environments, whose view draws the picker's
// label; auth choices; collection settings being typed) leaves the tree as it is.
function onWorkspaceChange({ commit, redraw }) {
  if (commit) showCommittedRequest();
  else if (redraw !== false) renderSidebar();
}

export function closeAllMenus() {
  $('.col-menu').remove();
}

function menuEntry(icon, label, action, className = '') {
  const entry = element('button', `col-menu-item ${className}`.trim());
  entry.append(element('span', 'col-menu-icon', icon), element('span', 'col-menu-label', label));
  $(entry).on('click', () => {
    closeAllMenus();
    action();
  });
  return entry;
}

function openCollectionMenu(button, colId) {
  closeAllMenus();
  const menu = element('div', 'col-menu');
  menu.append(
    menuEntry('✎', 'Rename', () => askRename(colId)),
    menuEntry('⚙', 'Edit collection', () => openColSettings(findCollection(store.state, colId))),
    menuEntry('+', 'Add request', () => newRequest(colId)),
    element('div', 'col-menu-sep'),
    menuEntry('✕', 'Delete collection', () => askDeleteCollection(colId), 'danger'),
  );
  const anchor = button.getBoundingClientRect();
  menu.style.top = `${anchor.bottom + MENU_GAP}px`;
  menu.style.left = `${Math.min(anchor.left, window.innerWidth - MENU_EDGE_ROOM)}px`;
  document.body.append(menu);
}

async function askRename(colId) {
  const col = findCollection(store.state, colId);
  if (!col) return;
  const name = await dlgPrompt('Rename collection', col.name);
  if (name !== null) renameCollection(colId, name);
}

export async function newRequest(colId) {
  const name = await dlgPrompt('New request', '', 'Enter a name for the request');
  if (name !== null) createRequest(colId, name);
}

export async function deleteRequest(colId, reqId) {
  const confirmed = await dlgConfirm('Delete request', 'Delete this request? This cannot be undone.', true);
  if (confirmed) removeRequest(colId, reqId);
}

async function askDeleteCollection(colId) {
  const col = findCollection(store.state, colId);
  if (!col) return;
  const confirmed = await dlgConfirm('Delete collection', `Delete "${col.name}" and all its requests? This cannot be undone.`, true);
  if (confirmed) removeCollection(colId);
}

async function askNewCollection() {
  const name = await dlgPrompt('New collection', '', 'Enter a name for the collection');
  if (name === null) return;
  const colId = createCollection(name);
  openColSettings(findCollection(store.state, colId));
}

export function wireSidebar({ openColSettings: openSettings } = {}) {
  if (openSettings) openColSettings = openSettings;
  onChange('workspace', onWorkspaceChange);
  onChange('tabs', markActiveRequest);
  closeOnOutsideClick('.col-menu', closeAllMenus);
  $('#new-col-btn').on('click', askNewCollection);
  const $list = $('#collections-list');
  $list.on('click', '.col-dots-btn', (event) => {
    // Kept from the page-wide closer, which would remove the menu as soon as it opens.
    event.stopPropagation();
    openCollectionMenu(event.currentTarget, $(event.currentTarget).closest('.col-header')[0].dataset.col);
  });
  $list.on('click', '.col-header', (event) => toggleCollection(event.currentTarget.dataset.col));
  $list.on('click', '.req-del', (event) => {
    const item = $(event.currentTarget).closest('.req-item')[0];
    deleteRequest($(item).closest('.collection')[0].dataset.col, item.dataset.req);
  });
  $list.on('click', '.req-item', (event) => {
    if ($(event.target).closest('.req-del').length) return;
    loadRequest(event.currentTarget.dataset.req);
  });
}
