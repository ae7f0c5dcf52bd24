// The same table of requests, run by the app's runner and by `korvane run` on the same data
// file, arrives byte for byte the same at a recording server: one composition, one engine.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { createServer } from 'node:net';
import { spawn } from 'node:child_process';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { eventually, openDataFile } from './support/eventually.mjs';
import { binary } from '../../support/app/app.mjs';
import { shareOneApp } from './support/shared-app.mjs';

// Every request's bytes as they came, in order; each is answered with a small JSON body on the
// same connection.
const recorded = [];
const ANSWER = 'HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}';

function takeRequests(socket) {
  let pending = Buffer.alloc(0);
  socket.on('data', (chunk) => {
    pending = Buffer.concat([pending, chunk]);
    for (;;) {
      const end = pending.indexOf('\r\n\r\n');
      if (end < 0) return;
      const head = pending.subarray(0, end).toString('latin1');
      const length = Number(/\r\ncontent-length:\s*(\d+)/i.exec(head)?.[1] ?? 0);
      const total = end + 4 + length;
      if (pending.length < total) return;
      recorded.push(pending.subarray(0, total).toString('latin1'));
      pending = pending.subarray(total);
      socket.write(ANSWER);
    }
  });
}

const server = createServer(takeRequests);
const shared = shareOneApp({ server });

const click = (selector) => shared.app.execute('document.querySelector(arguments[0]).click();', [selector]);

function row(id, method, url, extra = {}) {
  return { id, name: id, method, url, params: [], headers: [], body: '', bodyType: 'none', formData: [], auth: { type: 'none' }, ...extra };
}

const REQUESTS = [
  row('query', 'GET', '/items?q={{term}}&page=2&empty=', { params: [{ k: 'q', v: '{{term}}', enabled: true }, { k: 'page', v: '2', enabled: true }, { k: 'empty', v: '', enabled: true }] }),
  row('json', 'POST', '/orders', { bodyType: 'json', body: '{"item":"{{term}}","n":1}', headers: [{ k: 'X-Trace', v: '{{trace}}', enabled: true }] }),
  row('form', 'PUT', '/form', { bodyType: 'form', formData: [{ k: 'name', v: 'Ada Lovelace', enabled: true }, { k: 'sym', v: '&=+é', enabled: true }] }),
  row('basic', 'PATCH', '/text', { bodyType: 'text', body: 'line one\nline two', auth: { type: 'basic', user: 'ada', pass: '{{password}}' } }),
  row('apikey', 'DELETE', '/things/7', { auth: { type: 'apikey', key: 'X-Api-Key', value: 'k-{{trace}}' } }),
  row('unicode', 'GET', '/café/ü?x=ü ü', { params: [{ k: 'x', v: 'ü ü', enabled: true }] }),
];

function runCommandLine(path) {
  const env = { ...process.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  return new Promise((done, fail) => {
    const child = spawn(binary, ['run', path, '--no-log'], { env, stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    child.stdout.on('data', (chunk) => { output += chunk; });
    child.stderr.on('data', (chunk) => { output += chunk; });
    child.on('error', fail);
    child.on('close', (status) => done({ status, output }));
  });
}

test('a table of requests run from the app and from korvane run reaches the server byte for byte the same', async () => {
  const path = join(shared.desktop.home, 'wire.json');
  await writeFile(path, JSON.stringify({
    collections: [{ id: 'c', name: 'Wire', open: true, baseUrl: shared.base, requests: REQUESTS }],
    environments: [{ id: 'e', name: 'Local', vars: [{ k: 'term', v: 'blue shoes' }, { k: 'trace', v: 't-1' }, { k: 'password', v: 'p@ss:wörd' }] }],
    activeEnvId: 'e',
  }));
  await openDataFile(shared.desktop, shared.app, path);
  await shared.app.execute(`
    const header = document.querySelector('.col-header[data-col="c"]');
    header.querySelector('.col-dots-btn').click();
    [...document.querySelectorAll('.col-menu-item')].find((item) => item.textContent.endsWith('Run')).click();`);
  await click('#runner-start');
  await eventually(() => shared.app.execute('return document.querySelector("#runner-summary").textContent.startsWith("Completed");'), 'the run in the app');
  const fromApp = recorded.splice(0);
  assert.equal(fromApp.length, REQUESTS.length);

  const { status, output } = await runCommandLine(path);
  assert.equal(status, 0, output);
  const fromCommandLine = recorded.splice(0);
  assert.deepEqual(fromCommandLine, fromApp);
  assert.match(fromApp[0], /^GET \/items\?q=blue%20shoes&page=2&empty= HTTP\/1\.1\r\n/);
  assert.match(fromApp[3], /\r\nAuthorization: Basic /);
});
