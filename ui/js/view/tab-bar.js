// Request tabs: each holds a working copy of a stored request; one is active.
import { getReqById } from '../core/model.js';
import { urlToParams } from '../core/url.js';
import { store } from '../store.js';
import { renderSidebar } from './sidebar.js';
import { renderTab, updateCounts } from './editor.js';
import { scheduleSave } from './datafile.js';
import { hideResponse, showTabResponse } from './response.js';
import { badge, element } from './dom.js';

const $ = window.jQuery;

export const SCROLL_STEP = 160;
const SAVE_FLASH_MS = 1200;

function workingCopyOf(req) {
  const copy = structuredClone(req);
  if (!Array.isArray(copy.params) || copy.params.length === 0) copy.params = urlToParams(copy.url);
  return copy;
}

export function syncFromDOM() {
  if (store.activeTabIdx < 0 || !store.current) return;
  store.current.name = String($('#req-name-input').val()).trim() || 'Untitled request';
  // A method outside the select's seven (from an imported file) leaves the select without a
  // value; the request keeps its own rather than losing it.
  store.current.method = $('#method-select').val() || store.current.method;
  store.current.url = String($('#url-input').val());
}

function activate(idx) {
  const tab = store.tabs[idx];
  store.activeTabIdx = idx;
  store.current = tab.current;
  store.activeReqId = tab.reqId;
  store.activeTab = tab.activeTab || 'params';
  store.lastResponseText = tab.response?.text ?? null;
}

function showEditorFor(req) {
  $('#empty-state').hide();
  $('#request-area').css('display', 'flex');
  $('#req-name-input').val(req.name);
  $('#method-select').val(req.method || 'GET');
  $('#url-input').val(req.url);
}

export function loadRequest(reqId) {
  const req = getReqById(store.state, reqId);
  if (!req) return;
  const openIdx = store.tabs.findIndex((tab) => tab.reqId === reqId);
  if (openIdx >= 0) {
    switchToTab(openIdx);
    return;
  }
  syncFromDOM();
  store.tabs.push({ reqId, current: workingCopyOf(req), activeTab: 'params', response: null });
  activate(store.tabs.length - 1);
  showEditorFor(req);
  hideResponse();
  renderTabBar();
  renderSidebar();
  renderTab();
  updateCounts();
}

export function switchToTab(idx) {
  if (idx < 0 || idx >= store.tabs.length) return;
  syncFromDOM();
  activate(idx);
  showEditorFor(store.current);
  showTabResponse(store.tabs[idx].response);
  renderTab();
  updateCounts();
  renderTabBar();
  renderSidebar();
}

function showEmptyState() {
  store.activeTabIdx = -1;
  store.current = store.activeReqId = store.lastResponseText = null;
  $('#request-area, #response-panel').hide();
  $('#empty-state').show();
  renderTabBar();
}

// Drops every tab before a new workspace takes the place of the current one, so that no
// working copy of the old workspace can be committed into the new one (ids may repeat across
// files). Returns the request that was active, for the caller to open afresh.
export function replaceWorkspace(workspace) {
  const activeReqId = store.activeReqId;
  store.tabs = [];
  showEmptyState();
  store.state = workspace;
  return activeReqId;
}

// The editor tab a request tab shows, kept with the tab so that returning to it shows it again.
export function rememberEditorTab(id) {
  store.activeTab = id;
  const tab = store.tabs[store.activeTabIdx];
  if (tab) tab.activeTab = id;
}

export function closeTab(idx) {
  if (idx < 0 || idx >= store.tabs.length) return;
  const wasActive = store.activeTabIdx;
  store.tabs.splice(idx, 1);
  if (store.tabs.length === 0) {
    showEmptyState();
    renderSidebar();
    return;
  }
  let next = wasActive;
  if (idx < wasActive) next = wasActive - 1;
  else if (idx === wasActive) next = Math.min(idx, store.tabs.length - 1);
  // The closed tab's fields are still in the editor; they must not land in another tab.
  store.activeTabIdx = -1;
  switchToTab(next);
}

export function saveCurrentToState() {
  syncFromDOM();
  if (!store.activeReqId || !store.current) return;
  const stored = getReqById(store.state, store.activeReqId);
  if (stored) Object.assign(stored, store.current);
  if (store.activeTabIdx >= 0) renderTabBar();
}

export function saveRequest() {
  saveCurrentToState();
  scheduleSave();
  renderSidebar();
  const $button = $('#save-btn').text('saved ✓').addClass('active');
  setTimeout(() => $button.text('save').removeClass('active'), SAVE_FLASH_MS);
}

function buildPill(tab, idx) {
  const pill = element('div', idx === store.activeTabIdx ? 'req-tab-pill active' : 'req-tab-pill');
  pill.dataset.idx = String(idx);
  const close = element('button', 'req-tab-close', '✕');
  close.title = 'Close tab';
  pill.append(badge(tab.current.method, 'req-tab-badge'), element('span', 'req-tab-name', tab.current.name || 'Untitled'), close);
  return pill;
}

export function renderTabBar() {
  const $bar = $('#req-tab-bar').empty();
  if (store.tabs.length === 0) {
    $('#req-tab-bar-wrap').hide();
    return;
  }
  $('#req-tab-bar-wrap').css('display', 'flex');
  store.tabs.forEach((tab, idx) => {
    if (tab.current) $bar.append(buildPill(tab, idx));
  });
  $bar.find('.req-tab-pill.active')[0]?.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  updateTabScrollBtns();
}

export function updateTabScrollBtns() {
  const bar = $('#req-tab-bar')[0];
  $('#tab-scroll-left').toggleClass('visible', bar.scrollLeft > 2);
  $('#tab-scroll-right').toggleClass('visible', bar.scrollLeft + bar.clientWidth < bar.scrollWidth - 2);
}

export function wireTabBar() {
  const $bar = $('#req-tab-bar');
  $('#tab-scroll-left').on('click', () => $bar[0].scrollBy({ left: -SCROLL_STEP }));
  $('#tab-scroll-right').on('click', () => $bar[0].scrollBy({ left: SCROLL_STEP }));
  $bar.on('scroll', updateTabScrollBtns);
  $bar.on('click', '.req-tab-pill', (event) => {
    const idx = Number(event.currentTarget.dataset.idx);
    if ($(event.target).closest('.req-tab-close').length) closeTab(idx);
    else switchToTab(idx);
  });
}

export function wireSaveButton() {
  $('#save-btn').on('click', saveRequest);
}
