// The request editor's tab row and counters.
import { store } from '../store.js';

const $ = window.jQuery;

export function renderTab() {
  $('#tab-content').empty();
  if (!store.current) return;
  $('#tabs-row .tab').removeClass('active')
    .filter((_, tab) => tab.dataset.tab === store.activeTab).addClass('active');
}

function countRows(rows) {
  return (rows ?? []).filter((row) => row.k && row.enabled !== false).length;
}

function showCount($badge, count) {
  $badge.text(count > 0 ? String(count) : '').toggle(count > 0);
}

export function updateCounts() {
  showCount($('#cnt-params'), countRows(store.current?.params));
  showCount($('#cnt-headers'), countRows(store.current?.headers));
}
