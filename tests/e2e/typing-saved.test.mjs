import assert from 'node:assert/strict';
import { test } from 'node:test';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { eventually, openDataFile } from './support/eventually.mjs';
import { startDesktop } from '../../support/app/app.mjs';

// About the pace of a person typing.
const KEY_PAUSE_MS = 150;

const NAME_FIELD = '.auth-detail-panel input.auth-input:not(.auth-bearer-token)';
const SECRET_FIELD = '.auth-detail-panel .auth-bearer-token';

const workspace = {
  collections: [{
    id: 'c', name: 'Shop', open: true, baseUrl: '',
    colAuth: { type: 'basic', token: '', user: 'ana', pass: 'pw', key: '', value: '' },
    requests: ['keyed', 'overridden'].map((id) => ({
      id, name: id, method: 'GET', url: `https://api.test/${id}`, params: [], headers: [], body: '', bodyType: 'json', formData: [],
      auth: { type: 'inherit' },
    })),
  }],
  environments: [],
  activeEnvId: null,
};

async function typeSlowly(app, selector, text) {
  for (const key of text) {
    await app.session.type(selector, key);
    await sleep(KEY_PAUSE_MS);
  }
}

async function openAuthTab(app, reqId) {
  await app.execute('document.querySelector(`.req-item[data-req="${arguments[0]}"]`).click();', [reqId]);
  await app.session.click('#tabs-row .tab[data-tab="auth"]');
  await eventually(() => app.execute('return document.querySelector(".auth-section") !== null;'), 'the Auth tab');
}

const fieldValues = (app) => app.execute(
  'return [...document.querySelectorAll(".auth-detail-panel input")].map((input) => input.value);');

async function storedAuth(path) {
  const requests = JSON.parse(await readFile(path, 'utf8')).collections[0].requests;
  return Object.fromEntries(requests.map((req) => [req.id, req.auth]));
}

test('auth fields typed key by key at human speed are in the data file and on screen after a restart', async () => {
  const desktop = await startDesktop();
  const path = join(desktop.home, 'shop.json');
  await writeFile(path, JSON.stringify(workspace, null, 2));
  let app;
  try {
    app = await desktop.launch();
    await openDataFile(desktop, app, path);
    await openAuthTab(app, 'keyed');
    await app.session.click('.auth-type-item[data-type="apikey"]');
    await typeSlowly(app, NAME_FIELD, 'X-Api-Key');
    await typeSlowly(app, SECRET_FIELD, 'live-secret-42');
    await openAuthTab(app, 'overridden');
    await app.session.click('.auth-override-btn');
    await typeSlowly(app, SECRET_FIELD, '{{tok}}');

    // Polled, not waited for: the write comes half a second after the last key on a quiet machine.
    await eventually(async () => {
      const auth = await storedAuth(path);
      return auth.keyed.key === 'X-Api-Key' && auth.keyed.value === 'live-secret-42' && auth.overridden.token === '{{tok}}';
    }, 'the whole text in the data file');
    const auth = await storedAuth(path);
    assert.deepEqual([auth.keyed.type, auth.overridden.type], ['apikey', 'bearer']);
    await app.quit();

    app = await desktop.launch();
    await eventually(() => app.execute('return document.querySelector("#file-status")?.textContent === "shop.json";'), 'the file restored');
    await openAuthTab(app, 'keyed');
    assert.deepEqual(await fieldValues(app), ['X-Api-Key', 'live-secret-42']);
    await openAuthTab(app, 'overridden');
    assert.deepEqual(await fieldValues(app), ['{{tok}}']);
  } finally {
    await app?.quit();
    await desktop.stop();
  }
});
