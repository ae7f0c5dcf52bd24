// The collections tree in the sidebar.
import { getEnv } from '../core/model.js';
import { store } from '../store.js';
import { loadRequest } from './tabs.js';

const $ = window.jQuery;

function buildBadge(method) {
  return $('<span>').addClass(`badge badge-${method}`).text(method);
}

function buildCollectionHeader(col) {
  const $header = $('<div class="col-header">').toggleClass('open', !!col.open).attr('data-col', col.id)
    .append($('<span class="col-arrow">').text('▶'))
    .append($('<span class="col-name">').text(col.name));
  if (col.baseUrl) {
    $header.append($('<span class="col-baseurl-badge">').text(col.baseUrl).attr('title', col.baseUrl));
  }
  return $header.append($('<button class="col-dots-btn" title="Collection options">').text('⋯'));
}

function buildRequestItem(req) {
  return $('<div class="req-item">').toggleClass('active', req.id === store.activeReqId).attr('data-req', req.id)
    .append(buildBadge(req.method))
    .append($('<span class="req-name">').text(req.name))
    .append($('<button class="req-del" title="Delete">').text('✕'));
}

export function renderSidebar() {
  const $list = $('#collections-list').empty();
  for (const col of store.state.collections) {
    const $col = $('<div class="collection">').append(buildCollectionHeader(col));
    if (col.open) $col.append($('<div class="col-items">').append(col.requests.map(buildRequestItem)));
    $list.append($col);
  }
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
