import assert from 'node:assert/strict';
import { test } from 'node:test';
import { copyFile, readFile, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { eventually, openDataFile } from './support/eventually.mjs';
import { shareOneApp } from './support/shared-app.mjs';

const FIXTURES = join(dirname(fileURLToPath(import.meta.url)), '../fixtures/postman');

const shared = shareOneApp();

async function readWorkspace(path) {
  return JSON.parse(await readFile(path, 'utf8'));
}

// WebDriver picks files for a file input with its own command (Element Send Keys with the
// paths); a web view under WebDriver never shows a chooser, so the input is given the files the
// way WebDriver gives them, and the page reads them from disk as it does after a real choice.
test('a collection and an environment chosen for the page\'s file input reach the data file', async () => {
  const dataPath = join(shared.desktop.home, 'work.json');
  await writeFile(dataPath, JSON.stringify({
    collections: [{ id: 'c1', name: 'Existing', open: true, baseUrl: '', requests: [] }],
    environments: [],
    activeEnvId: null,
  }));
  const collectionPath = join(shared.desktop.home, 'shop.postman_collection.json');
  const environmentPath = join(shared.desktop.home, 'staging.postman_environment.json');
  await copyFile(join(FIXTURES, 'shop.postman_collection.json'), collectionPath);
  await copyFile(join(FIXTURES, 'staging.postman_environment.json'), environmentPath);
  await openDataFile(shared.desktop, shared.app, dataPath);

  await shared.app.session.click('#import-btn');
  await shared.app.session.type('#import-file-input', `${collectionPath}\n${environmentPath}`);
  const cards = await eventually(() => shared.app.execute(`
    const cards = [...document.querySelectorAll('#import-preview-list .import-file-card')];
    return cards.length === 2 && cards.map((card) => card.querySelector('.import-card-name').textContent);`), 'the preview cards');
  assert.deepEqual(cards, ['Shop API', 'staging.postman_environment.json']);
  await shared.app.session.click('#import-confirm-btn');

  const saved = await eventually(async () => {
    const workspace = await readWorkspace(dataPath);
    return workspace.environments.length === 2 ? workspace : null;
  }, 'the imported records in the data file');
  assert.deepEqual(saved.collections.map((col) => col.name), ['Existing', 'Shop API']);
  const shop = saved.collections[1];
  assert.match(shop.id, /^i[0-9a-z]{8}$/);
  assert.equal(shop.requests.length, 15);
  assert.equal(shop.requests[0].url, '{{baseUrl}}/products?page=1&size={{pageSize}}');
  assert.equal(shop.colAuth.type, 'apikey');
  assert.deepEqual(saved.environments.map((env) => env.name), ['Shop API vars', 'Staging']);
  assert.deepEqual(saved.environments[1].vars, [
    { k: 'baseUrl', v: 'https://staging.example.com' }, { k: 'token', v: 's3cret' }, { k: 'retries', v: '3' },
  ]);
  assert.equal(saved.activeEnvId, saved.environments[0].id);
  assert.equal(await shared.app.execute('return document.querySelector("#toast-container .toast-msg")?.textContent;'),
    'Imported 1 collection, 2 environments, 15 requests');
});

test('"Browse files" opens the page\'s file chooser in the web view', async () => {
  await shared.app.execute(`
    window.__chooser = 'not opened';
    document.querySelector('#import-file-input').addEventListener('cancel', () => { window.__chooser = 'opened'; }, { once: true });`);
  await shared.app.session.click('#import-btn');
  await shared.app.session.click('#import-browse-btn');
  // WebDriver answers the chooser it opened with no files.
  assert.equal(await eventually(() => shared.app.execute('return window.__chooser === "opened" && window.__chooser;'), 'the chooser'), 'opened');
  assert.equal(await shared.app.execute('return getComputedStyle(document.querySelector("#import-dropzone")).display;'), 'flex');
  await shared.app.session.click('#import-modal-close');
});

test('files dropped in the real web view: a broken file, globals and an environment, imported without the broken one', async () => {
  const files = [
    { name: 'broken.json', text: '{"name": ' },
    { name: 'team.postman_globals.json', text: await readFile(join(FIXTURES, 'team.postman_globals.json'), 'utf8') },
    { name: 'local.postman_environment.json', text: await readFile(join(FIXTURES, 'local.postman_environment.json'), 'utf8') },
  ];
  await shared.app.session.click('#import-btn');
  const taken = await shared.app.execute(`
    const transfer = new DataTransfer();
    for (const { name, text } of arguments[0]) transfer.items.add(new File([text], name, { type: 'application/json' }));
    const zone = document.querySelector('#import-dropzone');
    return ['dragenter', 'dragover', 'drop'].map((type) => !zone.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer })));`, [files]);
  assert.deepEqual(taken, [true, true, true]);
  const cards = await eventually(() => shared.app.execute(`
    const cards = [...document.querySelectorAll('#import-preview-list .import-file-card')];
    return cards.length === 3 && cards.map((card) => [card.querySelector('.import-card-type').textContent,
      card.querySelector('.import-card-error')?.textContent.startsWith('Invalid JSON: ') ?? card.querySelector('.import-env-name-input').value]);`), 'the cards');
  assert.deepEqual(cards, [['Error', true], ['Globals', 'team.postman_globals'], ['Environment', 'Local']]);
  await shared.app.session.click('#import-confirm-btn');
  const saved = await eventually(async () => {
    const workspace = await readWorkspace(join(shared.desktop.home, 'work.json'));
    return workspace.environments.length === 4 ? workspace : null;
  }, 'the dropped environments in the data file');
  assert.deepEqual(saved.environments.slice(2).map((env) => env.name), ['team.postman_globals', 'Local']);
  assert.equal(saved.activeEnvId, saved.environments[2].id);
});
