// The response panel as a request tab leaves it: shown again from the tab's response record
// when the tab becomes active, hidden for a tab without one.
import { store, onChange } from '../store.js';

const $ = window.jQuery;

export function hideResponse() {
  $('#response-panel, #res-copy-btn, #res-export-btn').hide();
}

export function renderResHeaders(hdrs) {
  const rows = (hdrs ?? []).map(({ key, val }) => $('<tr>')
    .append($('<td class="res-hdr-key">').text(key))
    .append($('<td class="res-hdr-val">').text(val))
    .append($('<td>').append($('<button class="res-hdr-copy" title="Copy value">').text('⎘'))));
  $('#res-hdr-tbody').empty().append(rows);
  const count = rows.length;
  $('#res-hdr-count').text(count > 0 ? String(count) : '').toggle(count > 0);
}

export function showTabResponse(record) {
  if (!record?.visible) {
    hideResponse();
    return;
  }
  $('#response-panel').css('display', 'flex');
  // Status line and reason phrase come from the server: text, whatever the record calls them.
  $('#res-status-pill').attr('class', `res-pill ${record.statusClass}`).text(record.statusHtml);
  $('#res-time').text(record.time);
  $('#res-size').text(record.size);
  // The body markup was built by the response viewer from escaped text.
  $('#res-body').html(record.bodyHtml).show();
  $('#res-headers-panel').hide();
  $('#res-tabs .res-tab').removeClass('active').filter('[data-restab="body"]').addClass('active');
  $('#res-copy-btn, #res-export-btn').toggle(Boolean(record.text));
  renderResHeaders(record.hdrs);
}

export function wireResponse() {
  onChange('tabs', () => showTabResponse(store.tabs[store.activeTabIdx]?.response));
}
