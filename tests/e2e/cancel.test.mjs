import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { createServer } from 'node:net';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { eventually, openDataFile } from './support/eventually.mjs';
import { startDesktop } from './support/app.mjs';

let server;
let desktop;
let app;
const sockets = new Set();

before(async () => {
  // Takes the request and never answers.
  server = createServer((socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
    socket.resume();
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  desktop = await startDesktop();
  app = await desktop.launch();
});

after(async () => {
  await app?.quit();
  await desktop?.stop();
  for (const socket of sockets) socket.destroy();
  server?.close();
});

const text = (selector) => app.execute('return document.querySelector(arguments[0])?.textContent ?? null;', [selector]);

test('a request to a server that never answers is cancelled from the page', async () => {
  const path = join(desktop.home, 'silent.json');
  await writeFile(path, JSON.stringify({
    collections: [{ id: 'c', name: 'Silent', open: true, baseUrl: '', requests: [{
      id: 'r', name: 'Hangs', method: 'GET', url: `http://127.0.0.1:${server.address().port}/never`, params: [], headers: [],
      body: '', bodyType: 'json', formData: [], auth: { type: 'none' },
    }] }],
    environments: [], activeEnvId: null,
  }));
  await openDataFile(desktop, app, path);
  await app.execute('document.querySelector(".req-item[data-req=r]").click();');
  await app.session.click('#send-btn');
  await eventually(async () => (await text('#res-body')) === 'Sending...' && sockets.size === 1, 'the send waiting on the server');
  await app.session.click('#res-cancel-btn');
  await eventually(async () => (await text('#send-btn')) === 'Send', 'the send ended');
  assert.equal(await text('#res-body'), 'Request failed: cancelled');
  assert.equal(await text('#res-status-pill'), 'Error');
  assert.equal(await app.execute('return getComputedStyle(document.querySelector("#res-cancel-btn")).display;'), 'none');
  await eventually(() => sockets.size === 0, 'the connection closed by the host');
});
