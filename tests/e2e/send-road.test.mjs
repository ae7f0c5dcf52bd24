import assert from 'node:assert/strict';
import { test } from 'node:test';
import { createServer } from 'node:http';
import { readFile, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { randomUUID } from 'node:crypto';
import { eventually, openDataFile } from './support/eventually.mjs';
import { binary } from '../../support/app/app.mjs';
import { shareOneApp } from './support/shared-app.mjs';

const seen = [];

const server = createServer((request, response) => {
  seen.push({ method: request.method, url: request.url, headers: request.headers });
  response.writeHead(200, { 'content-type': 'application/json' });
  response.end('{"order": {"id": 12345678901234567890, "state": "paid"}}');
});
const shared = shareOneApp({ server });

test('a request with a variable, a base URL, a path variable and bearer auth: sent as composed, shown, listed and logged masked', async () => {
  const token = `tok-${randomUUID()}`;
  const mark = randomUUID();
  const base = shared.base;
  const path = join(shared.desktop.home, 'road.json');
  await writeFile(path, JSON.stringify({
    collections: [{
      id: 'c', name: 'Orders', open: true, baseUrl: '{{host}}/v1/', colAuth: { type: 'none' },
      requests: [{
        id: 'r', name: 'Get order', method: 'GET', url: `orders/:orderId?mark=${mark}`, params: [],
        pathParams: [{ k: 'orderId', v: 'A 1' }], headers: [{ k: 'X-Mark', v: '{{host}}' }], body: '', bodyType: 'json', formData: [],
        auth: { type: 'bearer', token: '{{token}}' },
      }],
    }],
    environments: [{ id: 'e', name: 'Local', vars: [{ k: 'host', v: base }, { k: 'token', v: token }] }],
    activeEnvId: 'e',
  }));
  await openDataFile(shared.desktop, shared.app, path);
  await shared.app.execute('document.querySelector(".req-item[data-req=\'r\']").click();');
  await shared.app.session.click('#send-btn');

  const pill = await eventually(() => shared.app.execute(
    'const pill = document.querySelector("#res-status-pill"); return pill.classList.contains("res-2xx") && pill.textContent;'), 'the answer');
  assert.equal(pill, '200 OK');
  const [arrived] = seen;
  assert.equal(arrived.url, `/v1/orders/A%201?mark=${mark}`);
  assert.equal(arrived.headers.authorization, `Bearer ${token}`);
  assert.equal(arrived.headers['x-mark'], base);
  assert.equal(await shared.app.execute('return document.querySelector("#res-body .json-num").textContent;'), '12345678901234567890');
  await eventually(() => shared.app.execute(
    'return document.querySelector("#send-btn").textContent === "Send" && [...document.querySelectorAll(".clog-row")].some((row) => row.textContent.includes(arguments[0]));',
    [mark]), 'the console row');

  const logFile = join(dirname(binary), 'logs', `${new Date().toISOString().slice(0, 10)}.log`);
  const text = await readFile(logFile, 'utf8');
  const line = JSON.parse(text.split('\n').find((candidate) => candidate.includes(mark)));
  assert.equal(line.request.resolvedHeaders.Authorization, '********');
  assert.deepEqual(line.vars.find((resolution) => resolution.key === 'token'), { key: 'token', raw: '{{token}}', resolved: '********' });
  assert.equal(line.response.status, 200);
  assert.equal(text.includes(token), false, 'the token appears nowhere in the log file');
});
