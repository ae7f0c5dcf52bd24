import assert from 'node:assert/strict';
import { test } from 'node:test';
import { createServer } from 'node:net';
import { readFile, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { randomUUID } from 'node:crypto';
import { eventually, openDataFile } from './support/eventually.mjs';
import { binary } from '../../support/app/app.mjs';
import { shareOneApp } from './support/shared-app.mjs';

// Holds each request until the test answers it, and records what became of the connection.
const exchanges = [];

function holdRequests(socket) {
  const exchange = { socket, request: '', answered: false, closedBeforeAnswer: false, error: null, ended: false };
  exchanges.push(exchange);
  socket.setEncoding('latin1');
  socket.on('data', (chunk) => { exchange.request += chunk; });
  socket.on('error', (error) => { exchange.error = error.code ?? error.message; });
  socket.on('close', () => { if (!exchange.answered) exchange.closedBeforeAnswer = true; });
  socket.on('end', () => { exchange.ended = true; });
}

// Writes the whole answer; resolves once it has left, or with the error the socket gave.
function answer(exchange, body) {
  return new Promise((resolve) => {
    exchange.socket.write(
      `HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: ${Buffer.byteLength(body)}\r\nConnection: close\r\n\r\n${body}`,
      (error) => {
        exchange.answered = !error;
        exchange.socket.end();
        resolve(error ?? null);
      },
    );
  });
}

const shared = shareOneApp({ server: createServer(holdRequests) });

test('a tab closed while its send runs: the exchange completes, the answer is dropped, an info line is logged', async () => {
  const mark = randomUUID();
  const path = join(shared.desktop.home, 'slow.json');
  await writeFile(path, JSON.stringify({
    collections: [{ id: 'c', name: 'Slow', open: true, baseUrl: '', requests: [{
      id: 'r', name: 'Slow answer', method: 'GET', url: `${shared.base}/slow?mark=${mark}`,
      params: [], headers: [], body: '', bodyType: 'json', formData: [], auth: { type: 'none' },
    }] }],
    environments: [], activeEnvId: null,
  }));
  await openDataFile(shared.desktop, shared.app, path);
  await shared.app.execute('document.querySelector(".req-item[data-req=r]").click();');
  await shared.app.session.click('#send-btn');
  const exchange = await eventually(() => exchanges.find((candidate) => candidate.request.includes('\r\n\r\n')), 'the request at the server');
  await shared.app.execute('document.querySelector(".req-tab-pill .req-tab-close").click();');
  await eventually(() => shared.app.execute('return document.querySelector("#empty-state").offsetParent !== null;'), 'the tab closed');

  assert.equal(exchange.closedBeforeAnswer, false, 'closing the tab keeps the connection');
  assert.equal(await answer(exchange, `{"mark": "${mark}"}`), null);
  await eventually(() => exchange.ended, 'the app done with the connection');
  assert.deepEqual({ closedBeforeAnswer: exchange.closedBeforeAnswer, error: exchange.error }, { closedBeforeAnswer: false, error: null });

  const row = await eventually(() => shared.app.execute(
    'return [...document.querySelectorAll(".clog-row")].find((el) => el.textContent.includes(arguments[0]))?.className;', [mark]),
  'the console row');
  assert.equal(row, 'clog-row level-info');
  const logFile = join(dirname(binary), 'logs', `${new Date().toISOString().slice(0, 10)}.log`);
  const line = await eventually(async () => (await readFile(logFile, 'utf8')).split('\n').find((candidate) => candidate.includes(mark)), 'the log line');
  const entry = JSON.parse(line);
  assert.deepEqual([entry.level, entry.response.status, entry.error], ['info', 200, undefined]);
  assert.equal(await shared.app.execute('return document.querySelectorAll(".req-tab-pill").length;'), 0);
});
