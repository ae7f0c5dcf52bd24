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
const secret = `secret-${randomUUID()}`;
const tokens = [`token-${randomUUID()}`, `token-${randomUUID()}`];

const server = createServer((request, response) => {
  let body = '';
  request.on('data', (chunk) => { body += chunk; });
  request.on('end', () => {
    seen.push({ url: request.url, headers: request.headers, body });
    response.writeHead(200, { 'content-type': 'application/json' });
    const issued = request.url === '/oauth/token' ? tokens[seen.filter((hit) => hit.url === '/oauth/token').length - 1] : null;
    response.end(issued ? JSON.stringify({ access_token: issued, expires_in: 3600 }) : '{"ok":true}');
  });
});
const shared = shareOneApp({ server });

const click = (selector) => shared.app.execute('document.querySelector(arguments[0]).click();', [selector]);

async function fetchAndSend(expectedToken) {
  await click('.oauth-request-btn');
  await eventually(() => shared.app.execute('return document.querySelector(".auth-bearer-token").value === arguments[0];', [expectedToken]), 'the token in its field');
  await click('#send-btn');
  await eventually(() => seen.some((hit) => hit.url === '/orders' && hit.headers.authorization === `Bearer ${expectedToken}`), 'the send with the token');
  await eventually(() => shared.app.execute('return document.querySelector("#send-btn").textContent === "Send";'), 'the send logged');
}

test('a token fetched from the token endpoint (in the body, then in the header) is sent as Bearer; the log holds neither secret nor token', async () => {
  const base = shared.base;
  const path = join(shared.desktop.home, 'oauth.json');
  await writeFile(path, JSON.stringify({
    collections: [{ id: 'c', name: 'Idp', open: true, baseUrl: base, requests: [{
      id: 'r', name: 'Orders', method: 'GET', url: '/orders', params: [], headers: [], body: '', bodyType: 'json', formData: [],
      auth: {
        type: 'bearer', token: '', oauthMode: 'oauth2', oauthTokenUrl: '{{idp}}/oauth/token', oauthClientId: 'app',
        oauthClientSecret: '{{secret}}', oauthScope: '', oauthGrantType: 'client_credentials', oauthTokenField: 'access_token', oauthCredMethod: 'body',
      },
    }] }],
    environments: [{ id: 'e', name: 'Local', vars: [{ k: 'idp', v: base }, { k: 'secret', v: secret }] }],
    activeEnvId: 'e',
  }));
  await openDataFile(shared.desktop, shared.app, path);
  await click('.req-item[data-req="r"]');
  await click('#tabs-row .tab[data-tab="auth"]');

  await fetchAndSend(tokens[0]);
  const [inBody] = seen;
  assert.equal(inBody.body, `grant_type=client_credentials&client_id=app&client_secret=${secret}`);

  await shared.app.execute('[...document.querySelectorAll(".cred-via-toggle .toggle-btn")].find((b) => b.textContent.startsWith("Header")).click();');
  await fetchAndSend(tokens[1]);
  const inHeader = seen.filter((hit) => hit.url === '/oauth/token')[1];
  assert.equal(inHeader.body, 'grant_type=client_credentials');
  assert.equal(inHeader.headers.authorization, `Basic ${Buffer.from(`app:${secret}`).toString('base64')}`);

  const logFile = join(dirname(binary), 'logs', `${new Date().toISOString().slice(0, 10)}.log`);
  const text = await readFile(logFile, 'utf8');
  const oauthLines = text.split('\n').filter((line) => line.includes('"type":"oauth"') && line.includes(base));
  assert.equal(oauthLines.length, 2);
  for (const forbidden of [secret, ...tokens, Buffer.from(`app:${secret}`).toString('base64')]) {
    assert.equal(text.includes(forbidden), false, 'nothing secret in the log file');
  }
});
