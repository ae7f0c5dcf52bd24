// The response panel: the active tab's last answer (pill, time, size, body, headers), the
// waiting and failure states of a send, copy, export, close and resize; and the Send button,
// which shows whether the active tab is sending.
import { fileNameOf } from '../../core/datafile.js';
import { sizeText } from '../../core/response.js';
import { byteSizeLabel } from '../../core/text-size.js';
import { store, onChange } from '../../store.js';
import { sendRequest, isSending, cancelSend } from '../../actions/send.js';
import { exportResponseBody } from '../../actions/response-export.js';
import { showToast } from '../widgets/toasts.js';
import { copyText } from '../widgets/clipboard.js';
import { wireDragResize } from '../widgets/drag-resize.js';
import { showBody, leaveBody, bodyContent, wireBody } from './body-view.js';
import { showTimings, wireTimings } from './timings.js';
import { showChecks } from './checks-view.js';
import { showLive, leaveLive, liveChanged, isLiveShown, wireLive } from './live-view.js';
import { isWebSocketTab, isSocketShown, showSocket, leaveSocket, socketChanged, wireSocket } from './socket-view.js';
import { connectSocket, disconnectSocket, isConnected, socketOf } from '../../actions/websocket.js';

const $ = window.jQuery;

const COPY_LABEL = '⎘ Copy';
const COPIED_LABEL = '✓ Copied';
const COPIED_MS = 1800;
const HEADER_COPIED_MS = 1200;
// The panel may take at most this share of the window's height.
const MAX_SHARE = 0.75;

function hideResponse() {
  leaveBody();
  leaveLive();
  leaveSocket();
  showTimings(null);
  showChecks(null);
  $('#response-panel, #res-copy-btn, #res-export-btn').hide();
}

function renderResHeaders(hdrs) {
  const rows = (hdrs ?? []).map(({ key, val }) => $('<tr>')
    .append($('<td class="res-hdr-key">').text(key))
    .append($('<td class="res-hdr-val">').text(val))
    .append($('<td>').append($('<button class="res-hdr-copy" title="Copy value">').text('⎘'))));
  $('#res-hdr-tbody').empty().append(rows);
  const count = rows.length;
  $('#res-hdr-count').text(count > 0 ? String(count) : '').toggle(count > 0);
}

function showResponseTab(id) {
  $('#res-tabs .res-tab').removeClass('active').filter(`[data-restab="${id}"]`).addClass('active');
  $('#res-body').toggle(id === 'body' && !isLiveShown() && !isSocketShown());
  $('#res-live').css('display', id === 'body' && isLiveShown() ? 'flex' : 'none');
  $('#res-socket').css('display', id === 'body' && isSocketShown() ? 'flex' : 'none');
  $('#res-headers-panel').toggle(id === 'headers');
  $('#res-checks-panel').toggle(id === 'checks');
}

// A live answer shows its events where the body goes; any other record leaves them.
function showPanel(liveAnswer = null) {
  if (liveAnswer) showLive(liveAnswer);
  else leaveLive();
  leaveSocket();
  $('#response-panel').css('display', 'flex');
  showResponseTab('body');
}

// A tab's record drawn into the panel. `fresh`: the answer has just arrived, and Copy and
// Export show even for an empty body.
function showTabResponse(record, { fresh = false } = {}) {
  if (!record?.visible) {
    hideResponse();
    return;
  }
  showPanel(record.live ?? null);
  // Status line and reason phrase come from the server: text, whatever the record calls them.
  $('#res-status-pill').attr('class', `res-pill ${record.statusClass}`).text(record.statusHtml);
  $('#res-time').text(record.time);
  $('#res-size').text(record.live ? byteSizeLabel(record.live.bytes) : sizeText(record));
  $('#res-tls-warning').toggle(record.unverified === true);
  showTimings(record);
  if (record.live) leaveBody();
  else showBody(record.text);
  // A live answer's events are in its list; it keeps no body to copy.
  $('#res-copy-btn, #res-export-btn').toggle(!record.live && (fresh || Boolean(record.text)));
  renderResHeaders(record.hdrs);
  showChecks(record.outcome);
}

function showWaiting() {
  showPanel();
  leaveBody();
  showTimings(null);
  $('#res-status-pill').attr('class', 'res-pill').text('');
  $('#res-time, #res-size').text('');
  showChecks(null);
  $('#res-tls-warning').hide();
  $('#res-body').text('Sending...');
  $('#res-copy-btn, #res-export-btn').hide();
}

function showFailure(message) {
  showPanel();
  leaveBody();
  showTimings(null);
  $('#res-status-pill').attr('class', 'res-pill res-err').text('Error');
  showChecks(null);
  $('#res-tls-warning').hide();
  $('#res-body').text(`Request failed: ${message}`);
  $('#res-copy-btn, #res-export-btn').hide();
  renderResHeaders([]);
}

// A WebSocket request's panel: its connection in place of an answer.
function showSocketPanel(tab) {
  leaveBody();
  leaveLive();
  showTimings(null);
  showChecks(null);
  showSocket(tab);
  $('#response-panel').css('display', 'flex');
  showResponseTab('body');
  showSocketHead(tab);
  $('#res-tls-warning').hide();
  $('#res-copy-btn, #res-export-btn').hide();
}

function showSocketHead(tab) {
  const socket = socketOf(tab);
  const open = socket && socket.state !== 'connecting' && !socket.failure;
  $('#res-status-pill').attr('class', `res-pill ${open ? 'res-2xx' : socket?.failure ? 'res-err' : ''}`).text(open ? '101 Switching Protocols' : socket?.failure ? 'Error' : '');
  $('#res-time, #res-size').text('');
  renderResHeaders(Object.entries(socket?.headers ?? {}).map(([key, val]) => ({ key, val })));
}

// The active tab's panel as its request and state say.
function showActiveTab() {
  const tab = store.activeTabRecord;
  if (isWebSocketTab(tab)) showSocketPanel(tab);
  else if (isSending(tab) && tab.response?.live?.state !== 'open') showWaiting();
  else showTabResponse(tab?.response);
  showSendButton();
}

// The Send button and the Cancel button follow whether the active tab is sending; for a
// WebSocket request the button connects and disconnects.
function showSendButton() {
  const tab = store.activeTabRecord;
  if (isWebSocketTab(tab)) {
    const state = socketOf(tab)?.state;
    $('#send-btn').prop('disabled', state === 'closing').text(isConnected(tab) ? 'Disconnect' : 'Connect');
    $('#res-cancel-btn').hide();
    return;
  }
  const busy = isSending(tab);
  $('#send-btn').prop('disabled', busy).text(busy ? '...' : 'Send');
  $('#res-cancel-btn').toggle(busy);
}

function sendOrConnect() {
  const tab = store.activeTabRecord;
  if (!isWebSocketTab(tab)) sendRequest();
  else if (isConnected(tab)) disconnectSocket(tab);
  else connectSocket(tab);
}

function onSend({ tab, state }) {
  if (tab === store.activeTabRecord && state === 'sending') showWaiting();
  showSendButton();
}

function onResponse({ tab, failure }) {
  if (tab !== store.activeTabRecord) return;
  if (failure !== undefined) showFailure(failure);
  else showTabResponse(tab.response, { fresh: true });
}

async function copyBody() {
  const text = store.lastResponseText;
  if (!text) return;
  const prepared = await bodyContent(text);
  if (!prepared || !(await copyText(prepared.content))) return;
  const $button = $('#res-copy-btn').text(COPIED_LABEL);
  showToast('Response copied to clipboard', 'success', 2000);
  setTimeout(() => $button.text(COPY_LABEL), COPIED_MS);
}

async function copyHeaderValue(button) {
  if (!(await copyText($(button).closest('tr').find('.res-hdr-val').text()))) return;
  showToast('Copied to clipboard', 'info', 1600);
  $(button).text('✓');
  setTimeout(() => $(button).text('⎘'), HEADER_COPIED_MS);
}

async function exportBody() {
  const text = store.lastResponseText;
  if (!text) return;
  const prepared = await bodyContent(text);
  // Another body was shown before this one was ready: there is nothing of it to write.
  if (!prepared) return;
  const outcome = await exportResponseBody(prepared);
  if (outcome?.path) showToast(`Exported to ${fileNameOf(outcome.path)}`, 'success', 2500);
  else if (outcome?.error !== undefined) showToast(`Export failed: ${outcome.error}`, 'error', 3000);
}

// The panel's height follows the handle, between its style sheet's minimum (its bars and one
// line of body, so the body never disappears) and three quarters of the window; it is kept for
// the rest of the run, for every tab. Where the window has less room the panel gives way, down
// to that minimum, so that the editor keeps its own.
function wireResize() {
  const panel = document.getElementById('response-panel');
  const minimum = () => parseFloat(getComputedStyle(panel).minHeight) || 0;
  wireDragResize(document.getElementById('res-resize-handle'), {
    axis: 'y',
    startSize: () => panel.getBoundingClientRect().height,
    resize: (height) => { panel.style.height = `${Math.min(window.innerHeight * MAX_SHARE, Math.max(minimum(), height))}px`; },
  });
}

export function wireResponse() {
  // A tab whose send is in flight shows its waiting state, with the Cancel button, until its
  // answer is live.
  onChange('tabs', showActiveTab);
  // A URL typed with another scheme may make the request a WebSocket one, or no longer.
  onChange('draft', ({ field }) => {
    if (field === 'url' && isWebSocketTab(store.activeTabRecord) !== isSocketShown()) showActiveTab();
  });
  // Messages only reach the log, drawn at the next frame; the bar and the button follow a change
  // of state alone: in the app's engine a new text there lays out the whole window.
  let headShown = null;
  onChange('socket', ({ tab }) => {
    if (tab !== store.activeTabRecord || !isSocketShown()) return;
    socketChanged(tab);
    const socket = socketOf(tab);
    const head = socket && `${socket.id} ${socket.state} ${socket.failure}`;
    if (head === headShown) return;
    headShown = head;
    showSocketHead(tab);
    showSendButton();
  });
  onChange('send', onSend);
  onChange('response', onResponse);
  onChange('live', ({ tab }) => {
    const live = tab.response?.live;
    if (tab !== store.activeTabRecord || !live) return;
    liveChanged(live);
    $('#res-size').text(byteSizeLabel(live.bytes));
  });
  $('#send-btn').on('click', sendOrConnect);
  $('#url-input').on('keydown', (event) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      sendOrConnect();
    }
  });
  $('#res-tabs').on('click', '.res-tab', (event) => showResponseTab(event.currentTarget.dataset.restab));
  $('#res-copy-btn').on('click', copyBody);
  $('#res-export-btn').on('click', exportBody);
  $('#res-close').on('click', () => $('#response-panel').hide());
  $('#res-cancel-btn').on('click', () => cancelSend(store.activeTabRecord));
  $('#res-hdr-tbody').on('click', '.res-hdr-copy', (event) => copyHeaderValue(event.currentTarget));
  wireResize();
  wireBody(copyBody);
  wireTimings();
  wireLive(() => cancelSend(store.activeTabRecord));
  wireSocket();
}
