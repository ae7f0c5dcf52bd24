import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fake, resetPage, request, collection, workspaceOf } from './support/page.js';
import { store, onChange } from '../../ui/js/store.js';
import { loadRequest, closeTab } from '../../ui/js/actions/tabs.js';
import { setUrl } from '../../ui/js/actions/draft.js';
import { connectSocket, sendSocketMessage, disconnectSocket, socketOf, isConnected, LOG_KEPT } from '../../ui/js/actions/websocket.js';

function startPage({ url = 'ws://127.0.0.1:9/chat', host = {}, extra = {} } = {}) {
  const env = { id: 'e', name: 'Local', vars: [{ k: 'room', v: 'r1' }, { k: 'token', v: 's3cret' }] };
  resetPage({
    workspace: { ...workspaceOf(collection('c', [request('w', 'Chat', { url, kind: 'websocket', headers: [{ k: 'Sec-WebSocket-Protocol', v: 'chat.v2' }], auth: { type: 'bearer', token: '{{token}}' }, ...extra })])), environments: [env], activeEnvId: 'e' },
    host,
  });
  loadRequest('w');
}

const calls = (name) => fake.calls.filter((call) => call.name === name);
const loggedEntries = () => calls('append_log').map((call) => JSON.parse(call.args.line));

function announced(count) {
  return new Promise((resolve) => {
    let seen = 0;
    const stop = onChange('socket', () => {
      seen += 1;
      if (seen === count) {
        stop();
        resolve();
      }
    });
  });
}

test('a connection composed like a send: variables, query, auth and subprotocol; messages both ways; one log entry at its close', async () => {
  startPage({ url: 'ws://127.0.0.1:9/chat/{{room}}?v=1', host: { wsProtocol: 'chat.v2', wsParts: [{ messages: [{ type: 'text', data: '{"hello":1}', at: 5 }], closed: null }] } });
  const tab = store.activeTabRecord;
  const opened = announced(3);
  const connecting = connectSocket(tab);
  await opened;
  const [connect] = calls('ws_connect');
  assert.equal(connect.args.opts.url, 'ws://127.0.0.1:9/chat/r1?v=1');
  assert.equal(connect.args.opts.headers.Authorization, 'Bearer s3cret');
  assert.deepEqual(connect.args.opts.protocols, ['chat.v2']);
  assert.equal(socketOf(tab).protocol, 'chat.v2');
  assert.equal(isConnected(tab), true);

  assert.equal(await sendSocketMessage(tab, 'ping {{room}}', () => 7), true);
  assert.deepEqual(calls('ws_send').map((call) => call.args), [{ id: connect.args.opts.id, text: 'ping r1' }], 'variables resolved');
  await disconnectSocket(tab, 4000, 'bye');
  await connecting;

  const socket = socketOf(tab);
  assert.equal(socket.state, 'closed');
  assert.deepEqual(socket.close, { code: 4000, reason: 'bye', error: null });
  assert.deepEqual(socket.messages.map(({ direction, data }) => [direction, data]), [['in', '{"hello":1}'], ['out', 'ping r1']]);
  const entries = loggedEntries();
  assert.equal(entries.length, 1);
  assert.deepEqual([entries[0].response.status, entries[0].response.events, entries[0].response.end], [101, 2, 'closed 4000 bye']);
  assert.doesNotMatch(JSON.stringify(entries[0]), /s3cret/, 'the token is masked');
  assert.equal(isConnected(tab), false);
  assert.equal(await sendSocketMessage(tab, 'late'), false, 'nothing is sent on a closed connection');
});

test('a refused handshake is shown and logged as a failure', async () => {
  startPage({ host: { wsConnectError: 'the server refused the upgrade: 404 Not Found' } });
  await connectSocket(store.activeTabRecord);
  const socket = socketOf(store.activeTabRecord);
  assert.deepEqual([socket.state, socket.failure], ['closed', 'the server refused the upgrade: 404 Not Found']);
  assert.equal(loggedEntries()[0].error.message, 'the server refused the upgrade: 404 Not Found');
});

test('only the last messages are kept while the count goes on', async () => {
  const total = LOG_KEPT + 321;
  const batch = (from, to) => ({ messages: Array.from({ length: to - from }, (_, n) => ({ type: 'text', data: String(from + n), at: 1 })), closed: null });
  startPage({ host: { wsParts: [batch(0, 5000), batch(5000, total), { messages: [], closed: { code: 1000, reason: '', error: null } }] } });
  await connectSocket(store.activeTabRecord);
  const socket = socketOf(store.activeTabRecord);
  assert.equal(socket.count, total);
  assert.equal(socket.messages.length, LOG_KEPT);
  assert.equal(socket.messages[0].data, String(total - LOG_KEPT));
});

test('closing the tab closes its connection', async () => {
  startPage();
  const tab = store.activeTabRecord;
  const opened = announced(2);
  const connecting = connectSocket(tab);
  await opened;
  closeTab(store.tabs.indexOf(tab));
  await connecting;
  assert.equal(calls('ws_close').length, 1);
  assert.equal(socketOf(tab).state, 'closed');
});

test('the kind follows the URL typed, and a request without one stays without', () => {
  startPage({ url: 'https://h/x', extra: { kind: undefined } });
  const cases = [['ws://h/live', 'websocket'], ['wss://h/live', 'websocket'], ['https://h/x', undefined], ['{{base}}/x', undefined]];
  for (const [url, kind] of cases) {
    setUrl(url);
    assert.equal(store.current.kind, kind, url);
  }
  assert.equal('kind' in store.current, false);
});
