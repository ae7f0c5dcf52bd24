// The request tab bar: one pill per open tab, scroll buttons, and the top bar's Save button.
import { store, onChange } from '../store.js';
import { badgeName } from '../core/websocket.js';
import { switchToTab, closeTab, saveRequest } from '../actions/tabs.js';
import { badge, setBadge, element } from './widgets/dom.js';

const $ = window.jQuery;

export const SCROLL_STEP = 160;
const SAVE_FLASH_MS = 1200;
// What a pill shows for a request without a name.
const UNNAMED_PILL = 'Untitled';

function buildPill(tab, idx) {
  const pill = element('div', idx === store.activeTabIdx ? 'req-tab-pill active' : 'req-tab-pill');
  pill.dataset.idx = String(idx);
  const close = element('button', 'req-tab-close', '✕');
  close.title = 'Close tab';
  pill.append(badge(badgeName(tab.current), 'req-tab-badge'), element('span', 'req-tab-name', tab.current.name || UNNAMED_PILL), close);
  return pill;
}

function renderTabBar() {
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

// A commit shows on the active pill, written into it rather than redrawn: a click pressed on
// another pill while the name field loses the focus must still land.
function showCommittedPill() {
  const tab = store.activeTabRecord;
  const pill = tab && document.querySelector(`#req-tab-bar .req-tab-pill[data-idx="${store.activeTabIdx}"]`);
  if (!pill) return;
  setBadge(pill.querySelector('.badge'), badgeName(tab.current), 'req-tab-badge');
  pill.querySelector('.req-tab-name').textContent = tab.current.name || UNNAMED_PILL;
}

function updateTabScrollBtns() {
  const bar = $('#req-tab-bar')[0];
  $('#tab-scroll-left').toggleClass('visible', bar.scrollLeft > 2);
  $('#tab-scroll-right').toggleClass('visible', bar.scrollLeft + bar.clientWidth < bar.scrollWidth - 2);
}

function flashSaved() {
  const $button = $('#save-btn').text('saved ✓').addClass('active');
  setTimeout(() => $button.text('save').removeClass('active'), SAVE_FLASH_MS);
}

export function wireTabBar() {
  // Pills show the working copies: they follow tab changes and commits.
  onChange('tabs', renderTabBar);
  onChange('workspace', ({ commit }) => {
    if (commit) showCommittedPill();
  });
  const $bar = $('#req-tab-bar');
  $('#tab-scroll-left').on('click', () => $bar[0].scrollBy({ left: -SCROLL_STEP }));
  $('#tab-scroll-right').on('click', () => $bar[0].scrollBy({ left: SCROLL_STEP }));
  $bar.on('scroll', updateTabScrollBtns);
  $bar.on('click', '.req-tab-pill', (event) => {
    const idx = Number(event.currentTarget.dataset.idx);
    if ($(event.target).closest('.req-tab-close').length) closeTab(idx);
    else switchToTab(idx);
  });
  $('#save-btn').on('click', () => {
    saveRequest();
    flashSaved();
  });
}
