import { test } from 'node:test';
import assert from 'node:assert/strict';
import { isWebSocketUrl, webSocketOptions, messageRecord, closeText, badgeName } from '../../ui/js/core/websocket.js';

test('WebSocket URLs by their scheme, in any letter case', () => {
  const cases = [['ws://h/x', true], ['WSS://h', true], ['  wss://h', true], ['http://h', false], ['wsx://h', false], ['ws:/h', false], ['', false], [null, false]];
  for (const [url, expected] of cases) assert.equal(isWebSocketUrl(url), expected, String(url));
});

test('the handshake\'s own headers are left out and the protocol header becomes the subprotocols', () => {
  const opts = {
    url: 'wss://h/chat?room=1',
    headers: { 'User-Agent': 'Korvane/1.0', Connection: 'keep-alive', 'Content-Type': 'application/json', Authorization: 'Bearer t', 'Sec-WebSocket-Protocol': 'chat.v1, chat.v2,', upgrade: 'x' },
    body: 'ignored',
  };
  assert.deepEqual(webSocketOptions(opts, 'id-1'), {
    id: 'id-1', url: 'wss://h/chat?room=1', headers: { 'User-Agent': 'Korvane/1.0', Authorization: 'Bearer t' }, protocols: ['chat.v1', 'chat.v2'],
  });
});

test('message sizes: UTF-8 bytes of text, decoded bytes of base64', () => {
  const cases = [
    [{ type: 'text', data: 'héllo' }, 6],
    [{ type: 'binary', data: 'AAEC' }, 3],
    [{ type: 'binary', data: 'AAE=' }, 2],
    [{ type: 'binary', data: 'AA==' }, 1],
    [{ data: '' }, 0],
  ];
  for (const [message, size] of cases) assert.equal(messageRecord('in', { ...message, at: 1 }).size, size, JSON.stringify(message));
});

test('a close as shown: code with its name, reason and failure when there are', () => {
  const cases = [
    [{ code: 1000, reason: '', error: null }, '1000 (normal closure)'],
    [{ code: 4001, reason: 'done here', error: null }, '4001 · done here'],
    [{ code: 1006, reason: '', error: 'connection reset' }, '1006 (abnormal closure) · connection reset'],
  ];
  for (const [close, text] of cases) assert.equal(closeText(close), text);
});

test('a WebSocket request wears WS in lists, any other its method', () => {
  const cases = [[{ kind: 'websocket', method: 'GET' }, 'WS'], [{ method: 'POST' }, 'POST'], [{ kind: 'other', method: 'PUT' }, 'PUT']];
  for (const [request, name] of cases) assert.equal(badgeName(request), name, JSON.stringify(request));
});
