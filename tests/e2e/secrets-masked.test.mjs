// Secrets that leave the app in a request never reach the daily log or the console in the
// clear: a masked variable in the URL, the password of a URL's user-info (also in the text of a
// failed send), and Cookie and Proxy-Authorization headers typed by hand. The server still gets
// every secret as sent.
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
  seen.push({ url: request.url, headers: request.headers });
  response.writeHead(200, { 'content-type': 'application/json' });
  response.end('{"ok":true}');
});
const shared = shareOneApp({ server });

const secret = (name) => `${name}-${randomUUID()}`;
const SECRETS = {
  apiKey: secret('key'), password: secret('pw'), cookie: secret('cookie'), proxy: secret('proxy'), deadPassword: secret('dead'),
};

function requestRow(id, url, extra = {}) {
  return {
    id, name: id, method: 'GET', url, params: [], headers: [], body: '', bodyType: 'json', formData: [],
    auth: { type: 'none' }, ...extra,
  };
}

// Each case: the request, and what the server must have received of it (null: no answer).
function cases(origin, host) {
  return [
    { request: requestRow('query-key', `${origin}/query?key={{apikey}}`, {
      auth: { type: 'apikey', key: 'X-Api-Key', value: '{{apikey}}', in: 'header' } }),
    arrived: (hit) => hit.url === `/query?key=${SECRETS.apiKey}` && hit.headers['x-api-key'] === SECRETS.apiKey },
    { request: requestRow('user-info', `http://bob:${SECRETS.password}@${host}/user-info`),
      arrived: (hit) => hit.url === '/user-info'
        && hit.headers.authorization === `Basic ${Buffer.from(`bob:${SECRETS.password}`).toString('base64')}` },
    { request: requestRow('typed-headers', `${origin}/typed`, { headers: [
      { k: 'Cookie', v: `session=${SECRETS.cookie}` }, { k: 'Proxy-Authorization', v: `Basic ${SECRETS.proxy}` }] }),
    arrived: (hit) => hit.url === '/typed' && hit.headers.cookie === `session=${SECRETS.cookie}` },
    // Nothing listens on port 1: the send fails, and its error text names the URL.
    { request: requestRow('dead-user-info', `http://bob:${SECRETS.deadPassword}@127.0.0.1:1/dead`), arrived: null },
  ];
}

async function sendRequest(app, id) {
  const before = await app.execute('return document.querySelectorAll(".clog-row").length;');
  await app.execute('document.querySelector(`.req-item[data-req="${arguments[0]}"]`).click();', [id]);
  await eventually(() => app.execute('return document.querySelector("#req-name-input").value === arguments[0];', [id]), `${id} open`);
  await app.session.click('#send-btn');
  await eventually(() => app.execute(
    'return document.querySelector("#send-btn").textContent === "Send" && document.querySelectorAll(".clog-row").length > arguments[0];',
    [before]), `the console row of ${id}`);
}

test('secrets in the URL, its user-info and typed credential headers are masked in the log and the console', async () => {
  const { app, desktop, base } = shared;
  const table = cases(base, base.replace('http://', ''));
  const path = join(desktop.home, 'secrets.json');
  await writeFile(path, JSON.stringify({
    collections: [{ id: 'c', name: 'Secrets', open: true, baseUrl: '', colAuth: { type: 'none' },
      requests: table.map((entry) => entry.request) }],
    environments: [{ id: 'e', name: 'Local', vars: [{ k: 'apikey', v: SECRETS.apiKey }] }],
    activeEnvId: 'e',
  }));
  await openDataFile(desktop, app, path);

  for (const { request, arrived } of table) {
    const count = seen.length;
    await sendRequest(app, request.id);
    if (arrived) assert.ok(seen.slice(count).some(arrived), `the server got ${request.id} with its secrets`);
  }

  const logFile = join(dirname(binary), 'logs', `${new Date().toISOString().slice(0, 10)}.log`);
  const host = base.replace('http://', '');
  const ours = (await readFile(logFile, 'utf8')).split('\n')
    .filter((line) => line.includes(`${host}/`) || line.includes('127.0.0.1:1/dead'));
  const consoleText = await app.execute(
    'return import("/js/store.js").then(({ store }) => JSON.stringify(store.consoleLogs) + document.querySelector("#console-panel")?.textContent);');
  assert.ok(ours.length >= table.length, 'every send is in the log');
  assert.ok(ours.some((line) => JSON.parse(line).level === 'error'), 'the dead send is logged as a failure');
  for (const [name, value] of Object.entries(SECRETS)) {
    assert.equal(ours.some((line) => line.includes(value)), false, `${name} is not in the log`);
    assert.equal(consoleText.includes(value), false, `${name} is not in the console`);
  }
  assert.ok(ours.some((line) => line.includes('bob:********@')), 'a user-info password shows as the mask');
});
