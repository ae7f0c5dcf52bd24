// A WebSocket request's panel, in place of the body: the connection's state, subprotocol, count
// and close (code and reason), a composer (the code editor, text or JSON; Ctrl+Enter sends) and
// the log of messages both ways (time, direction, size, data; JSON coloured).
import { closeText, isWebSocketUrl, WEBSOCKET_KIND } from '../../core/websocket.js';
import { byteSizeLabel } from '../../core/text-size.js';
import { store } from '../../store.js';
import { socketOf, sendSocketMessage } from '../../actions/websocket.js';
import { activeVariables } from '../../actions/variables.js';
import { element } from '../widgets/dom.js';
import { createRowList } from '../widgets/row-list.js';
import { clockText, dataCell, countText } from './live-view.js';

const ROW_PX = 22;
const STATE_TEXT = { connecting: 'Connecting…', open: '● Connected', closing: 'Closing…', closed: 'Closed' };

let list = null;
let shownTab = null;
let frame = 0;
let editorModule = null;
let editor = null;
// The composer's text and kind per tab, so each connection keeps its draft.
const drafts = new WeakMap();

const byId = (id) => document.getElementById(id);

export function isWebSocketTab(tab) {
  return tab?.current?.kind === WEBSOCKET_KIND || isWebSocketUrl(tab?.current?.url);
}

export function isSocketShown() {
  return shownTab !== null;
}

function draftOf(tab) {
  if (!drafts.has(tab)) drafts.set(tab, { text: '', kind: 'text' });
  return drafts.get(tab);
}

async function showComposer(tab) {
  editorModule ??= await import('../widgets/code-editor.js');
  if (shownTab !== tab) return;
  const draft = draftOf(tab);
  const state = editorModule.codeEditorState({
    text: draft.text, kind: draft.kind, placeholder: 'Message to send (Ctrl+Enter)',
    onText: (readText) => { draft.text = readText(); }, variables: activeVariables, attributes: { id: 'ws-message-editor' },
  });
  if (editor) editor.view.setState(state);
  else {
    editor = editorModule.createCodeEditor(state);
    byId('ws-editor').replaceChildren(editor.box);
  }
  byId('ws-kind').value = draft.kind;
}

export function showSocket(tab) {
  const changed = shownTab !== tab;
  shownTab = tab;
  if (changed) showComposer(tab);
  socketChanged(tab);
}

export function leaveSocket() {
  shownTab = null;
  list.clear();
}

export function socketChanged(tab) {
  if (tab !== shownTab) return;
  const socket = socketOf(tab);
  if (socket) list.show(socket.messages, socket.count - socket.messages.length);
  else list.clear();
  if (frame === 0) frame = requestAnimationFrame(drawBar);
}

function messageRow(message, number) {
  const row = element('div', `live-row ws-${message.direction}`);
  row.dataset.index = String(number);
  row.append(
    element('span', 'live-time', clockText(message.at)),
    element('span', 'ws-dir', message.direction === 'out' ? '↑' : '↓'),
    element('span', 'live-id', byteSizeLabel(message.size)),
    message.type === 'binary' ? element('span', 'live-data', `binary (base64) ${message.data.slice(0, 200)}`) : dataCell(message),
  );
  return row;
}

function drawBar() {
  frame = 0;
  if (!shownTab) return;
  const socket = socketOf(shownTab);
  const state = socket?.state ?? 'closed';
  const shown = byId('ws-state');
  shown.className = `live-state live-${state === 'open' ? 'open' : socket?.failure || socket?.close?.error ? 'error' : state}`;
  shown.textContent = socket ? STATE_TEXT[state] : 'Not connected';
  byId('ws-count').textContent = socket ? countText(socket.count, socket.messages.length, 'message') : '';
  byId('ws-protocol').textContent = socket?.protocol ? `protocol ${socket.protocol}` : '';
  byId('ws-close').textContent = socket?.failure ?? (socket?.close ? closeText(socket.close) : '');
  byId('ws-send').disabled = state !== 'open';
}

async function sendDraft() {
  const tab = shownTab;
  if (!tab) return;
  await sendSocketMessage(tab, draftOf(tab).text);
}

export function wireSocket() {
  list = createRowList(byId('ws-scroller'), { rowPx: ROW_PX, makeRow: messageRow });
  byId('ws-send').addEventListener('click', sendDraft);
  // Caught before the editor, whose own Ctrl+Enter would add a line.
  byId('ws-editor').addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      event.stopPropagation();
      sendDraft();
    }
  }, true);
  byId('ws-kind').addEventListener('change', (event) => {
    if (!shownTab) return;
    const draft = draftOf(shownTab);
    draft.kind = event.target.value;
    if (editor && editorModule) editor.view.setState(editorModule.withKind(editor.view.state, draft.kind, 'Message to send (Ctrl+Enter)'));
  });
}
