import assert from 'node:assert/strict';
import { test } from 'node:test';
import { createServer } from 'node:net';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { eventually, openDataFile } from './support/eventually.mjs';
import { shareOneApp } from './support/shared-app.mjs';

// Takes the request and never answers.
const sockets = new Set();
const shared = shareOneApp({ server: createServer((socket) => {
  sockets.add(socket);
  socket.on('close', () => sockets.delete(socket));
  socket.resume();
}) });

const text = (selector) => shared.app.execute('return document.querySelector(arguments[0])?.textContent ?? null;', [selector]);

test('a request to a server that never answers is cancelled from the page', async () => {
  const path = join(shared.desktop.home, 'silent.json');
  await writeFile(path, JSON.stringify({
    collections: [{ id: 'c', name: 'Silent', open: true, baseUrl: '', requests: [{
      id: 'r', name: 'Hangs', method: 'GET', url: `${shared.base}/never`, params: [], headers: [],
      body: '', bodyType: 'json', formData: [], auth: { type: 'none' },
    }] }],
    environments: [], activeEnvId: null,
  }));
  await openDataFile(shared.desktop, shared.app, path);
  await shared.app.execute('document.querySelector(".req-item[data-req=r]").click();');
  await shared.app.session.click('#send-btn');
  await eventually(async () => (await text('#res-body')) === 'Sending...' && sockets.size === 1, 'the send waiting on the server');
  await shared.app.session.click('#res-cancel-btn');
  await eventually(async () => (await text('#send-btn')) === 'Send', 'the send ended');
  assert.equal(await text('#res-body'), 'Request failed: cancelled');
  assert.equal(await text('#res-status-pill'), 'Error');
  assert.equal(await shared.app.execute('return getComputedStyle(document.querySelector("#res-cancel-btn")).display;'), 'none');
  await eventually(() => sockets.size === 0, 'the connection closed by the host');
});
