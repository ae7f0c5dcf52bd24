// The collections tree in the sidebar: folding, the collection menu, and creating and
// deleting requests and collections.
import { findCollection, getReqById } from '../core/model.js';
import { badgeName } from '../core/websocket.js';
import { store, onChange } from '../store.js';
import { loadRequest } from '../actions/tabs.js';
import {
  createCollection, renameCollection, toggleCollection, removeCollection, createRequest, removeRequest,
} from '../actions/collections.js';
import { dlgPrompt, dlgConfirm } from './widgets/dialogs.js';
import { element, badge, setBadge, closeOnOutsideClick } from './widgets/dom.js';
import { rowsMeeting } from './widgets/windowing.js';

const $ = window.jQuery;

// The menu is at least 175 px wide; keeping its left edge this far from the window's right
// edge keeps it whole on screen.
const MENU_EDGE_ROOM = 180;
const MENU_GAP = 2;

// The collection settings modal and the runner panel, handed over by the composition root.
let openColSettings = () => {};
let openRunner = () => {};

// A collection's header, written into `header` (a header drawn before, when the window jumps)
// or a new one.
function fillCollectionHeader(col, header = element('div')) {
  header.className = col.open ? 'col-header open' : 'col-header';
  header.dataset.col = col.id;
  const slot = col.baseUrl ? element('span', 'col-baseurl-slot') : null;
  if (slot) {
    const baseUrl = element('span', 'col-baseurl-badge', col.baseUrl);
    baseUrl.title = col.baseUrl;
    slot.append(baseUrl);
  }
  const dots = element('button', 'col-dots-btn', '⋯');
  dots.title = 'Collection options';
  header.replaceChildren(element('span', 'col-arrow', '▶'), element('span', 'col-name', col.name), ...(slot ? [slot] : []), dots);
  return header;
}

function buildRequestItem(req) {
  const item = element('div');
  const remove = element('button', 'req-del', '✕');
  remove.title = 'Delete';
  item.append(badge(badgeName(req)), element('span', 'req-name', req.name), remove);
  return fillRequestItem(item, req);
}

// Writes a request into a drawn row: a jump rewrites rows this way rather than building new
// ones, as this engine styles a new element in full and a rewritten one only where it changed.
function fillRequestItem(item, req) {
  item.className = req.id === store.activeReqId ? 'req-item active' : 'req-item';
  item.dataset.req = req.id;
  setBadge(item.querySelector('.badge'), badgeName(req));
  item.querySelector('.req-name').textContent = req.name;
  return item;
}

// Only the rows in sight, plus this much above and below, exist in the page: this engine lays
// out every row it holds, even rows that skip layout by style, so a tree of thousands costs
// seconds. The margin lets a scroll of a screen or so show rows already drawn.
const DRAW_MARGIN = 600;

// The tree's heights as the style sheet lays it out, measured from rows drawn for the purpose:
// `header`, a folded collection's, from the space above its header to the next one; `row`, from
// one request row to the next; `itemsTop`, where an open collection's first row starts from the
// collection's top; `itemsExtra`, what an open collection adds beyond its header and `row` per
// row (the padding round the rows and the margin after the last); `rowsEnd`, the part of that
// within the rows' own box, which a gap standing in for all of them keeps. Null until measured.
let heights = null;

function measureHeights(list) {
  const probe = element('div');
  probe.style.cssText = 'position: absolute; visibility: hidden; top: 0; left: 0; right: 0;';
  const req = { id: '', name: 'M', method: 'GET' };
  const open = buildCollection({ col: { id: '', name: 'M', open: true, requests: [req, req] }, first: 0, last: 2 }).block;
  const folded = [0, 1].map(() => buildCollection({ col: { id: '', name: 'M', open: false, requests: [] } }).block);
  probe.append(open, ...folded);
  list.append(probe);
  const top = (node) => node.getBoundingClientRect().top;
  const [firstRow, secondRow] = open.querySelectorAll('.req-item');
  const items = open.querySelector('.col-items');
  const style = getComputedStyle(items);
  const header = top(folded[1]) - top(folded[0]);
  const row = top(secondRow) - top(firstRow);
  const aboveHeader = header - open.firstChild.getBoundingClientRect().height;
  const measured = {
    header,
    row,
    itemsTop: aboveHeader + top(firstRow) - top(open),
    itemsExtra: top(folded[0]) - top(open) - header - 2 * row,
    rowsEnd: items.getBoundingClientRect().height - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom) - 2 * row,
  };
  probe.remove();
  // A list not laid out (not shown) has no heights to give.
  return header > 0 && row > 0 ? measured : null;
}

let knownScrollTop = 0;
let drawnWindow = { top: 0, bottom: 0, height: 0 };

const shownCount = (col) => (col.open ? col.requests.length : 0);
const collectionHeight = (col) => heights.header + (shownCount(col) > 0 ? shownCount(col) * heights.row + heights.itemsExtra : 0);

function gap(height) {
  const spacer = element('div', 'sb-gap');
  spacer.style.height = `${height}px`;
  return spacer;
}

// An open collection's requests from index `first` up to `last`, the others standing in as
// gaps of their height so every drawn row sits where it would in the whole tree.
function buildRequestItems(requests, first, last) {
  const items = element('div', 'col-items');
  // With no row drawn, the gap also stands in for what the rows' margins leave at the end.
  if (first === last) {
    items.append(gap(requests.length * heights.row + heights.rowsEnd));
    return items;
  }
  if (first > 0) items.append(gap(first * heights.row));
  for (let idx = first; idx < last; idx += 1) items.append(buildRequestItem(requests[idx]));
  if (last < requests.length) items.append(gap((requests.length - last) * heights.row));
  return items;
}

// The window of the tree to draw, in pixels from its top. The list is never taller than the
// window, and its scroll position (known from its scroll events, so nothing forces a layout
// here) can only be pulled back by a shorter tree: the window covers that place too.
function windowToDraw(total) {
  const view = window.innerHeight;
  const top = Math.min(knownScrollTop, Math.max(0, total - view)) - DRAW_MARGIN;
  return { top, bottom: knownScrollTop + view + DRAW_MARGIN, height: total };
}

// Which of an open collection's requests meet the window, given as pixels from the
// collection's top.
function itemRange(col, from, to) {
  return rowsMeeting(from - heights.itemsTop, to - heights.itemsTop, heights.row, shownCount(col));
}

// The collections that meet the window, in order, each with the range of its requests to draw,
// and the height of the collections before and after them. Before the heights are known, all
// of it.
function planWindow() {
  const { collections } = store.state;
  if (!heights) {
    drawnWindow = { top: -Infinity, bottom: Infinity, height: 0 };
    return { wanted: collections.map((col) => ({ col, first: 0, last: shownCount(col) })), above: 0, below: 0 };
  }
  const total = collections.reduce((sum, col) => sum + collectionHeight(col), 0);
  drawnWindow = windowToDraw(total);
  const { top, bottom } = drawnWindow;
  const wanted = [];
  let above = 0;
  let below = 0;
  let offset = 0;
  for (const col of collections) {
    const height = collectionHeight(col);
    if (offset + height > top && offset < bottom) wanted.push({ col, ...itemRange(col, top - offset, bottom - offset) });
    else if (wanted.length === 0) above += height;
    else below += height;
    offset += height;
  }
  return { wanted, above, below };
}

// What is drawn: per collection id, its block and the range of its requests in it.
let drawnCollections = new Map();

function buildCollection({ col, first, last }) {
  const block = element('div', 'collection');
  block.dataset.col = col.id;
  block.append(fillCollectionHeader(col));
  if (shownCount(col) > 0) block.append(buildRequestItems(col.requests, first, last));
  return { block, first, last };
}

// Draws the collections that meet the window; those before and after it stand in as one gap
// each, so the list keeps its whole height and with it the scroll position.
export function renderSidebar() {
  const list = document.getElementById('collections-list');
  heights ??= measureHeights(list);
  const { wanted, above, below } = planWindow();
  const fragment = document.createDocumentFragment();
  drawnCollections = new Map();
  if (above > 0) fragment.append(gap(above));
  for (const plan of wanted) {
    const drawn = buildCollection(plan);
    drawnCollections.set(plan.col.id, drawn);
    fragment.append(drawn.block);
  }
  if (below > 0) fragment.append(gap(below));
  list.replaceChildren(fragment);
}

// The gap at one end of a collection's rows (`first` or `last`), made, resized or removed.
function setEndGap(items, end, height) {
  const node = end === 'first' ? items.firstElementChild : items.lastElementChild;
  const present = node?.classList.contains('sb-gap') ? node : null;
  if (height <= 0) present?.remove();
  else if (present) present.style.height = `${height}px`;
  else if (end === 'first') items.prepend(gap(height));
  else items.append(gap(height));
}

// Gives drawn rows another range of requests, none of them drawn now: the rows are rewritten
// in place, and only the difference in their number is built or removed.
function rewriteItems(items, requests, first, last) {
  const rows = [...items.querySelectorAll(':scope > .req-item')];
  const count = last - first;
  for (const extra of rows.splice(count)) extra.remove();
  rows.forEach((row, idx) => fillRequestItem(row, requests[first + idx]));
  const added = requests.slice(first + rows.length, last).map(buildRequestItem);
  if (rows.length > 0) rows.at(-1).after(...added);
  else items.replaceChildren(...added);
  if (count === 0) {
    setEndGap(items, 'last', 0);
    setEndGap(items, 'first', requests.length * heights.row + heights.rowsEnd);
    return;
  }
  setEndGap(items, 'first', first * heights.row);
  setEndGap(items, 'last', (requests.length - last) * heights.row);
}

// Moves a drawn collection's rows to a new range: rows still in it stay as they are, so a
// scroll lays out only the rows that come into the window.
function slideItems(drawn, col, first, last) {
  const items = drawn.block.querySelector(':scope > .col-items');
  const overlaps = first < last && first < drawn.last && drawn.first < last;
  if (!items) {
    if (shownCount(col) > 0) drawn.block.append(buildRequestItems(col.requests, first, last));
  } else if (shownCount(col) === 0) {
    items.remove();
  } else if (!overlaps) {
    rewriteItems(items, col.requests, first, last);
  } else if (first !== drawn.first || last !== drawn.last) {
    for (const spacer of items.querySelectorAll(':scope > .sb-gap')) spacer.remove();
    for (let idx = drawn.first; idx < first; idx += 1) items.firstElementChild.remove();
    for (let idx = last; idx < drawn.last; idx += 1) items.lastElementChild.remove();
    items.prepend(...col.requests.slice(first, drawn.first).map(buildRequestItem));
    items.append(...col.requests.slice(drawn.last, last).map(buildRequestItem));
    if (first > 0) items.prepend(gap(first * heights.row));
    if (last < col.requests.length) items.append(gap((col.requests.length - last) * heights.row));
  }
  drawn.first = first;
  drawn.last = last;
}

// Gives a drawn collection's block to another collection on a jump: its header and rows are
// rewritten rather than built.
function rewriteCollection(drawn, plan) {
  drawn.block.dataset.col = plan.col.id;
  fillCollectionHeader(plan.col, drawn.block.querySelector(':scope > .col-header'));
  drawn.first = 0;
  drawn.last = 0;
  slideItems(drawn, plan.col, plan.first, plan.last);
  return drawn;
}

// A scroll keeps what is drawn and still in the window; the tree itself has not changed since
// the last full draw (every change that shows here redraws it whole).
function slideWindow() {
  const list = document.getElementById('collections-list');
  const { wanted, above, below } = planWindow();
  for (const spacer of list.querySelectorAll(':scope > .sb-gap')) spacer.remove();
  const next = new Map();
  // On a jump past everything drawn, the blocks drawn are rewritten in order for the
  // collections now in the window; they are in the list's order already.
  const jumped = wanted.every((plan) => !drawnCollections.has(plan.col.id));
  const spare = jumped ? [...drawnCollections.values()] : [];
  const blocks = wanted.map((plan) => {
    let drawn = drawnCollections.get(plan.col.id);
    if (drawn) slideItems(drawn, plan.col, plan.first, plan.last);
    else drawn = spare.length > 0 ? rewriteCollection(spare.shift(), plan) : buildCollection(plan);
    next.set(plan.col.id, drawn);
    return drawn.block;
  });
  const stillDrawn = new Set(next.values());
  for (const drawn of drawnCollections.values()) if (!stillDrawn.has(drawn)) drawn.block.remove();
  drawnCollections = next;
  // The window moved by less than its height or jumped: new blocks go before the first block
  // kept, or after the last one.
  blocks.forEach((block, idx) => {
    if (block.isConnected) return;
    const following = blocks.slice(idx + 1).find((later) => later.isConnected);
    list.insertBefore(block, following ?? null);
  });
  if (above > 0) list.prepend(gap(above));
  if (below > 0) list.append(gap(below));
}

// A scroll or a taller window redraws only once the rows in sight come near an edge of what is
// drawn, where the tree does not already end.
function drawIfNearEdge() {
  const view = window.innerHeight;
  const nearTop = drawnWindow.top > 0 && knownScrollTop < drawnWindow.top + DRAW_MARGIN / 2;
  const nearBottom = drawnWindow.bottom < drawnWindow.height && knownScrollTop + view > drawnWindow.bottom - DRAW_MARGIN / 2;
  if (nearTop || nearBottom) slideWindow();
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
  setBadge(item.querySelector('.badge'), badgeName(req));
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
    menuEntry('▶', 'Run', () => openRunner(colId)),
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

async function newRequest(colId) {
  const name = await dlgPrompt('New request', '', 'Enter a name for the request');
  if (name !== null) createRequest(colId, name);
}

async function deleteRequest(colId, reqId) {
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

export function wireSidebar({ openColSettings: openSettings, openRunner: openRun } = {}) {
  if (openSettings) openColSettings = openSettings;
  if (openRun) openRunner = openRun;
  onChange('workspace', onWorkspaceChange);
  onChange('tabs', markActiveRequest);
  closeOnOutsideClick('.col-menu', closeAllMenus);
  $('#new-col-btn').on('click', askNewCollection);
  const $list = $('#collections-list');
  $list.on('scroll', (event) => {
    knownScrollTop = event.currentTarget.scrollTop;
    drawIfNearEdge();
  });
  $(window).on('resize.sidebar', drawIfNearEdge);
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
