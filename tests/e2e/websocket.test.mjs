// WebSocket requests in the real app against a loopback server: connect with a subprotocol and
// a header, text and JSON messages both ways, a megabyte message, a server's close with its code
// and reason, and a refused upgrade.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { createServer } from 'node:http';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { eventually, openDataFile } from './support/eventually.mjs';
import { shareOneApp } from './support/shared-app.mjs';
import { acceptWebSockets } from './support/websocket-server.mjs';

const handshakes = [];
const server = createServer((req, res) => res.end());
acceptWebSockets(server, {
  protocols: ['chat.v2'],
  refuse: (request) => (request.url === '/refuse' ? '403 Forbidden' : null),
  handle: (connection) => {
    const { url, headers } = connection.request;
    handshakes.push({ url, protocol: headers['sec-websocket-protocol'], token: headers['x-token'] });
    connection.onMessage((text) => {
      if (url === '/close') connection.close(4001, 'done here');
      else if (text === 'big please') connection.send('x'.repeat(1 << 20));
      else connection.send(text.startsWith('{') ? text : `echo: ${text}`);
    });
    if (url === '/echo') connection.send('{"hello":"from the server"}');
  },
});
const shared = shareOneApp({ server });

const run = (script, args = []) => shared.app.execute(script, args);
const text = (selector) => run('return document.querySelector(arguments[0])?.textContent ?? null;', [selector]);
const rows = () => run(`return [...document.querySelectorAll('#ws-scroller .live-row')].map((row) => [
  row.querySelector('.ws-dir').textContent, row.querySelector('.live-id').textContent, row.querySelector('.live-data').textContent.slice(0, 60),
  row.querySelectorAll('.live-data .json-key').length > 0]);`);

async function openWorkspace() {
  const path = join(shared.desktop.home, 'sockets.json');
  const request = (id, path, extra = {}) => ({
    id, name: id, kind: 'websocket', method: 'GET', url: `ws://127.0.0.1:{{port}}${path}`, params: [], headers: [], body: '', bodyType: 'json', formData: [], auth: { type: 'none' }, ...extra,
  });
  await writeFile(path, JSON.stringify({
    collections: [{ id: 'c', name: 'Sockets', open: true, baseUrl: '', requests: [
      request('echo', '/echo', { headers: [{ k: 'Sec-WebSocket-Protocol', v: 'chat.v1, chat.v2' }, { k: 'X-Token', v: '{{token}}' }] }),
      request('closing', '/close'),
      request('refused', '/refuse'),
    ] }],
    environments: [{ id: 'e', name: 'Local', vars: [{ k: 'port', v: String(server.address().port) }, { k: 'token', v: 't-1' }] }],
    activeEnvId: 'e',
  }));
  await openDataFile(shared.desktop, shared.app, path);
}

async function connect(id) {
  await run('document.querySelector(".req-item[data-req=" + arguments[0] + "]").click();', [id]);
  await eventually(async () => (await text('#send-btn')) === 'Connect', 'the Connect button');
  await shared.app.session.click('#send-btn');
}

// Types the message over what the composer holds (Ctrl+A first) and sends it.
async function sendMessage(message) {
  await run('document.querySelector("#ws-message-editor").focus();');
  await shared.app.session.type('#ws-message-editor', '\uE009a\uE009');
  await shared.app.session.type('#ws-message-editor', message);
  await eventually(async () => (await text('#ws-message-editor')) === message, 'the message typed');
  await shared.app.session.click('#ws-send');
}

test('text and JSON both ways, with the subprotocol and a header composed from variables', async () => {
  await openWorkspace();
  assert.equal(await text('.req-item[data-req=echo] .badge'), 'WS', 'a WebSocket request wears its own badge');
  await connect('echo');
  await eventually(async () => (await text('#ws-state')) === '● Connected', 'connected');
  assert.deepEqual(handshakes.at(-1), { url: '/echo', protocol: 'chat.v1, chat.v2', token: 't-1' });
  assert.equal(await text('#ws-protocol'), 'protocol chat.v2');
  const headers = await run('return [...document.querySelectorAll("#res-hdr-tbody .res-hdr-key")].map((cell) => cell.textContent);');
  assert.ok(headers.includes('sec-websocket-accept'), `the handshake's headers listed: ${headers}`);
  assert.equal(await text('#send-btn'), 'Disconnect');
  await eventually(async () => (await rows()).length === 1, 'the greeting');

  await sendMessage('hi');
  await eventually(async () => (await rows()).length === 3, 'the echo');
  await sendMessage('{"n":1}');
  await eventually(async () => (await rows()).length === 5, 'the JSON echo');
  assert.deepEqual(await rows(), [
    ['↓', '27 B', '{"hello":"from the server"}', true],
    ['↑', '2 B', 'hi', false],
    ['↓', '8 B', 'echo: hi', false],
    ['↑', '7 B', '{"n":1}', true],
    ['↓', '7 B', '{"n":1}', true],
  ]);
});

test('a message of a megabyte arrives whole', async () => {
  const before = (await rows()).length;
  await sendMessage('big please');
  await eventually(async () => (await rows()).length === before + 2, 'the big message');
  const last = (await rows()).at(-1);
  assert.deepEqual(last.slice(0, 2), ['↓', '1024.0 KB']);
  await shared.app.session.click('#send-btn');
  await eventually(async () => (await text('#ws-state')) === 'Closed', 'closed by the user');
  assert.match(await text('#ws-close'), /^1000 \(normal closure\)/);
});

test('a server\'s close shows its code and reason; a refused upgrade says why; each is logged once', async () => {
  await connect('closing');
  await eventually(async () => (await text('#ws-state')) === '● Connected', 'connected');
  await sendMessage('bye?');
  await eventually(async () => (await text('#ws-state')) === 'Closed', 'closed by the server');
  assert.equal(await text('#ws-close'), '4001 · done here');
  assert.equal(await text('#send-btn'), 'Connect');

  await connect('refused');
  await eventually(async () => (await text('#ws-close')) === 'the server refused the upgrade: 403 Forbidden', 'the refusal');
  assert.equal(await text('#res-status-pill'), 'Error');
  const logged = await run('return [...document.querySelectorAll(".clog-row .clog-summary")].map((row) => row.textContent);');
  assert.equal(logged.filter((row) => row.includes('/close')).length, 1);
  assert.equal(logged.filter((row) => row.includes('/refuse')).length, 1);
});
