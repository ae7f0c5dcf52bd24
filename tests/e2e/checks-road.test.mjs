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
const issued = [];

// A login that issues a new token each time, and /me that answers only the last one issued.
const server = createServer((request, response) => {
  request.resume();
  request.on('end', () => {
    seen.push({ url: request.url, authorization: request.headers.authorization ?? null });
    if (request.url === '/login') {
      issued.push(`tok-${randomUUID()}`);
      response.writeHead(200, { 'content-type': 'application/json', 'x-session': 's-1' });
      // A number no double holds, written as the server has it.
      response.end(`{"token":"${issued.at(-1)}","id":12345678901234567890}`);
      return;
    }
    const allowed = request.headers.authorization === `Bearer ${issued.at(-1)}`;
    response.writeHead(allowed ? 200 : 401, { 'content-type': 'application/json' });
    response.end(JSON.stringify(allowed ? { name: 'Ada' } : { error: 'no' }));
  });
});
const shared = shareOneApp({ server });

const click = (selector) => shared.app.execute('document.querySelector(arguments[0]).click();', [selector]);

const LOGIN_CHECKS = [
  { enabled: true, on: 'status', target: '', op: 'eq', value: '200', all: false },
  { enabled: true, on: 'json', target: '$.id', op: 'eq', value: '12345678901234567890', all: false },
  { enabled: true, on: 'cookie', target: 'sid', op: 'exists', value: '', all: false, later: 'kept' },
];
const LOGIN_CAPTURES = [{ enabled: true, var: 'token', from: 'json', target: '$.token', scope: 'environment' }];
const ME_CHECKS = [{ enabled: true, on: 'json', target: '$.name', op: 'eq', value: 'Ada', all: false }];

test('a login captures a token that the next request sends as a bearer token, by Send and by a run; the file keeps the rows', async () => {
  const base = shared.base;
  const path = join(shared.desktop.home, 'checks.json');
  const row = (id, name, method, url, extra) => ({ id, name, method, url, params: [], headers: [], body: '', bodyType: 'json', formData: [], ...extra });
  await writeFile(path, JSON.stringify({
    collections: [{ id: 'c', name: 'Shop', open: true, baseUrl: base, requests: [
      row('login', 'Login', 'POST', '/login', { auth: { type: 'none' }, checks: LOGIN_CHECKS, captures: LOGIN_CAPTURES }),
      row('me', 'Me', 'GET', '/me', { auth: { type: 'bearer', token: '{{token}}' }, checks: ME_CHECKS }),
    ] }],
    environments: [{ id: 'e', name: 'Local', vars: [{ k: 'token', v: '' }] }],
    activeEnvId: 'e',
  }));
  await openDataFile(shared.desktop, shared.app, path);

  await click('.req-item[data-req="login"]');
  await click('#send-btn');
  await eventually(() => shared.app.execute('return document.querySelector("#res-checks-count").textContent === "2/3";'), 'the login checked');
  await click('.req-item[data-req="me"]');
  await click('#send-btn');
  await eventually(() => shared.app.execute('return document.querySelector("#res-checks-count").textContent === "1/1";'), 'the next request checked');
  assert.deepEqual(seen.map((hit) => [hit.url, hit.authorization]), [['/login', null], ['/me', `Bearer ${issued[0]}`]]);

  await shared.app.execute(`
    const header = document.querySelector('.col-header[data-col="c"]');
    header.querySelector('.col-dots-btn').click();
    [...document.querySelectorAll('.col-menu-item')].find((item) => item.textContent.endsWith('Run')).click();`);
  await click('#runner-start');
  await eventually(() => shared.app.execute('return document.querySelector("#runner-summary").textContent.startsWith("Completed");'), 'the run');
  const summary = await shared.app.execute('return document.querySelector("#runner-summary").textContent;');
  assert.match(summary, /^Completed: 2 requests, 3\/4 checks passed/);
  assert.deepEqual(seen.slice(2).map((hit) => [hit.url, hit.authorization]), [['/login', null], ['/me', `Bearer ${issued[1]}`]]);

  // The captured token is written with the workspace; the rows are kept as they were.
  const stored = await eventually(async () => {
    const workspace = JSON.parse(await readFile(path, 'utf8'));
    return workspace.environments[0].vars[0].v === issued[1] ? workspace : null;
  }, 'the token in the data file');
  const [login, me] = stored.collections[0].requests;
  assert.deepEqual([login.checks, login.captures, me.checks], [LOGIN_CHECKS, LOGIN_CAPTURES, ME_CHECKS]);

  const logFile = join(dirname(binary), 'logs', `${new Date().toISOString().slice(0, 10)}.log`);
  const lines = (await readFile(logFile, 'utf8')).split('\n').filter((line) => line.includes(base));
  assert.equal(lines.length, 4, 'every send is logged');
  assert.deepEqual(JSON.parse(lines[0]).checks.map((check) => check.passed), [true, true, false]);
  for (const token of issued) assert.equal(lines.join('\n').includes(token), false, 'the token used as a credential never reaches the log');
});
