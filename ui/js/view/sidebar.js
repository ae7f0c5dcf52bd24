// The collections tree in the sidebar.
import { getEnv } from '../core/model.js';
import { store } from '../store.js';
import { loadRequest } from './tabs.js';

const $ = window.jQuery;

// Built with the DOM directly: a large workspace redraws thousands of rows at once, and
// per-element jQuery construction made that take seconds.
function element(tag, className, text) {
  const node = document.createElement(tag);
  node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

function buildBadge(method) {
  return element('span', `badge badge-${method}`, method);
}

function buildCollectionHeader(col) {
  const header = element('div', col.open ? 'col-header open' : 'col-header');
  header.dataset.col = col.id;
  header.append(element('span', 'col-arrow', '▶'), element('span', 'col-name', col.name));
  if (col.baseUrl) {
    const badge = element('span', 'col-baseurl-badge', col.baseUrl);
    badge.title = col.baseUrl;
    header.append(badge);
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
  item.append(buildBadge(req.method), element('span', 'req-name', req.name), remove);
  return item;
}

export function renderSidebar() {
  const list = document.createDocumentFragment();
  for (const col of store.state.collections) {
    const block = element('div', 'collection');
    block.style.setProperty('--rows', col.open ? col.requests.length : 0);
    block.append(buildCollectionHeader(col));
    if (col.open) {
      const items = element('div', 'col-items');
      items.append(...col.requests.map(buildRequestItem));
      block.append(items);
    }
    list.append(block);
  }
  document.getElementById('collections-list').replaceChildren(list);
  $('#active-env-name').text(getEnv(store.state)?.name ?? 'none');
}

export function wireSidebar() {
  const $list = $('#collections-list');
  $list.on('click', '.col-header', (event) => {
    if ($(event.target).closest('.col-dots-btn').length) return;
    const col = store.state.collections.find((c) => c.id === event.currentTarget.dataset.col);
    if (!col) return;
    col.open = !col.open;
    renderSidebar();
  });
  $list.on('click', '.req-item', (event) => {
    if ($(event.target).closest('.req-del').length) return;
    loadRequest(event.currentTarget.dataset.req);
  });
}
