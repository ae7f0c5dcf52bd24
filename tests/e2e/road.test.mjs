// The road a user walks, on the real app: first start, a data file, an edit, an environment, a
// send and its answer, the console and the log file, an import, an OAuth2 token, a theme, and
// a restart that brings it all back.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { createServer } from 'node:http';
import { copyFile, readFile, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { randomUUID } from 'node:crypto';
import { setTimeout as sleep } from 'node:timers/promises';
import { eventually, openDataFile } from './support/eventually.mjs';
import { binary } from '../../support/app/app.mjs';
import { shareOneApp } from './support/shared-app.mjs';

const FIXTURES = join(dirname(fileURLToPath(import.meta.url)), '../fixtures/postman');
const mark = randomUUID();
const secret = `secret-${randomUUID()}`;
const token = `token-${randomUUID()}`;
const seen = [];

const server = createServer((request, response) => {
  let body = '';
  request.on('data', (chunk) => { body += chunk; });
  request.on('end', () => {
    seen.push({ url: request.url, headers: request.headers, body });
    response.writeHead(200, { 'content-type': 'application/json' });
    if (request.url === '/oauth/token') response.end(JSON.stringify({ access_token: token, expires_in: 600 }));
    else response.end(JSON.stringify({ order: { id: 7, total: 19.99, paid: true } }));
  });
});
// Each test starts and quits its own apps in the one desktop.
const shared = shareOneApp({ server, launch: false });

const text = (app, selector) => app.execute('return document.querySelector(arguments[0])?.textContent ?? null;', [selector]);
const click = (app, selector) => app.execute('document.querySelector(arguments[0]).click();', [selector]);

test('the whole road, and a restart that brings it back', async () => {
  const base = shared.base;
  const dataPath = join(shared.desktop.home, 'shop.json');
  await writeFile(dataPath, JSON.stringify({
    collections: [{ id: 'c', name: 'Orders', open: true, baseUrl: '{{host}}', requests: [
      { id: 'r1', name: 'Get order', method: 'GET', url: '/orders/:id', params: [], pathParams: [{ k: 'id', v: '7' }], headers: [], body: '', bodyType: 'json', formData: [], auth: { type: 'inherit' } },
      { id: 'r2', name: 'Secure order', method: 'GET', url: '/orders/8', params: [], headers: [], body: '', bodyType: 'json', formData: [], auth: {
        type: 'bearer', token: '', oauthMode: 'oauth2', oauthTokenUrl: '{{host}}/oauth/token', oauthClientId: 'app', oauthClientSecret: secret,
        oauthScope: '', oauthGrantType: 'client_credentials', oauthTokenField: 'access_token', oauthCredMethod: 'body' } },
    ] }],
    environments: [{ id: 'e1', name: 'Local', vars: [{ k: 'host', v: base }] }, { id: 'e2', name: 'Staging', vars: [{ k: 'host', v: 'https://staging.invalid' }] }],
    activeEnvId: null,
  }));

  let app = await shared.desktop.launch();
  try {
    // First start: the seed workspace, its first request open, no file linked.
    await eventually(() => app.execute('return document.documentElement.dataset.ready === "true";'), 'start-up');
    assert.deepEqual([await text(app, '#file-status'), await text(app, '.col-name'), await text(app, '.req-tab-pill.active .req-tab-name')],
      ['no file linked', 'Example API', 'List users']);

    await openDataFile(shared.desktop, app, dataPath);
    await click(app, '.req-item[data-req="r1"]');
    await app.session.click('#url-input');
    await app.session.type('#url-input', `?mark=${mark}`);
    await click(app, '#env-btn');
    await app.execute('[...document.querySelectorAll("#env-dropdown .env-dropdown-item")].find((item) => item.textContent.includes("Local")).click();');
    assert.equal(await text(app, '#active-env-name'), 'Local');

    await app.session.click('#send-btn');
    await eventually(() => seen.some((hit) => hit.url === `/orders/7?mark=${mark}`), 'the request at the server');
    await eventually(async () => (await text(app, '#res-status-pill')) === '200 OK', 'the answer shown');
    assert.equal(await text(app, '#res-body .json-key'), '"order":');

    await click(app, '#console-bar');
    await eventually(() => app.execute('return document.querySelectorAll(".clog-row").length === 1;'), 'the console row');
    await click(app, '.clog-row .clog-summary');
    const detail = await text(app, '.clog-row.expanded .clog-detail');
    assert.match(detail, /Variable resolutions/);
    assert.match(detail, new RegExp(mark));
    const logFile = join(dirname(binary), 'logs', `${new Date().toISOString().slice(0, 10)}.log`);
    const line = JSON.parse((await readFile(logFile, 'utf8')).split('\n').find((candidate) => candidate.includes(mark)));
    assert.deepEqual([line.level, line.request.env, line.response.status], ['info', 'Local', 200]);

    const collectionPath = join(shared.desktop.home, 'shop.postman_collection.json');
    const environmentPath = join(shared.desktop.home, 'staging.postman_environment.json');
    await copyFile(join(FIXTURES, 'shop.postman_collection.json'), collectionPath);
    await copyFile(join(FIXTURES, 'staging.postman_environment.json'), environmentPath);
    await app.session.click('#import-btn');
    await app.session.type('#import-file-input', `${collectionPath}\n${environmentPath}`);
    await eventually(() => app.execute('return document.querySelectorAll("#import-preview-list .import-file-card").length === 2;'), 'the import preview');
    await app.session.click('#import-confirm-btn');
    await eventually(() => app.execute('return [...document.querySelectorAll(".col-name")].some((name) => name.textContent === "Shop API");'), 'the imported collection');

    // The import made its first environment the active one; back to the local server.
    assert.equal(await text(app, '#active-env-name'), 'Shop API vars');
    await click(app, '#env-btn');
    await app.execute('[...document.querySelectorAll("#env-dropdown .env-dropdown-item")].find((item) => item.textContent.includes("Local")).click();');

    await click(app, '.req-item[data-req="r2"]');
    await click(app, '#tabs-row .tab[data-tab="auth"]');
    await click(app, '.oauth-request-btn');
    await eventually(() => app.execute('return document.querySelector(".auth-bearer-token").value === arguments[0];', [token]), 'the fetched token');
    await app.session.click('#send-btn');
    await eventually(() => seen.some((hit) => hit.url === '/orders/8' && hit.headers.authorization === `Bearer ${token}`), 'the send with the token');

    await app.session.click('#theme-picker-btn');
    await click(app, '.theme-option[data-theme="nord"]');
    // The data file and local storage settle before the window closes.
    await eventually(async () => {
      const saved = JSON.parse(await readFile(dataPath, 'utf8'));
      return saved.collections.some((col) => col.name === 'Shop API') && saved.activeEnvId === 'e1';
    }, 'the data file written');
    await sleep(1500);
  } finally {
    await app.quit();
  }

  app = await shared.desktop.launch();
  try {
    await eventually(async () => (await text(app, '#file-status')) === 'shop.json', 'the data file linked again');
    assert.equal(await app.execute('return document.body.classList.contains("theme-nord");'), true);
    assert.equal(await text(app, '#active-env-name'), 'Local');
    const names = await app.execute('return [...document.querySelectorAll(".col-name")].map((name) => name.textContent);');
    assert.deepEqual(names, ['Orders', 'Shop API']);
    await click(app, '.req-item[data-req="r1"]');
    assert.equal(await app.execute('return document.querySelector("#url-input").value;'), `/orders/:id?mark=${mark}`);
    const log = await readFile(join(dirname(binary), 'logs', `${new Date().toISOString().slice(0, 10)}.log`), 'utf8');
    assert.equal([secret, token].some((value) => log.includes(value)), false, 'nothing secret in the log');
  } finally {
    await app.quit();
  }
});
