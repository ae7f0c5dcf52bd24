import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { eventually, fakeFile, visibleToasts, saveScreenshot } from '../../support/page/app.js';
import { shareOneApp } from './support/shared-app.js';
import { resetWorkspace, request, DATA_PATH } from '../../support/page/workspace.js';
import { REPO_ROOT } from '../../support/page/static-server.js';

// One page for the whole file; each test starts from a workspace of its own with the import
// modal closed.
let page;
shareOneApp({}, {}, (app) => {
  page = app.page;
});
beforeEach(async () => {
  await page.evaluate(() => {
    document.querySelector('#import-modal').style.display = 'none';
    document.querySelectorAll('#toast-container .toast').forEach((toast) => toast.remove());
  });
  await resetWorkspace(page, [{ id: 'c1', name: 'Existing', open: true, baseUrl: '', requests: [request('r1', 'Kept')] }], { linked: true });
  await page.evaluate(async () => {
    const { store } = await import('/js/store.js');
    store.state.environments = [{ id: 'e1', name: 'Old env', vars: [] }];
    store.state.activeEnvId = null;
  });
});

const FIXTURES = join(REPO_ROOT, 'tests/fixtures/postman');
const fixture = (name) => ({ name, text: readFileSync(join(FIXTURES, name), 'utf8') });
const file = (name, json) => ({ name, text: typeof json === 'string' ? json : JSON.stringify(json) });
const envFile = (name, envName, pairs) => file(name, { name: envName, values: pairs.map(([key, value]) => ({ key, value, enabled: true })) });
const collectionFile = (name, colName, requestNames, vars = []) => file(name, {
  info: { name: colName, schema: 'https://schema.getpostman.com/json/collection/v2.1.0/collection.json' },
  item: requestNames.map((reqName) => ({ name: reqName, request: { method: 'GET', url: `https://api.test/${reqName}` } })),
  variable: vars.map(([key, value]) => ({ key, value })),
});

async function openImport() {
  await page.click('#import-btn');
  await page.waitForSelector('#import-modal', { state: 'visible' });
}

// Drags the files onto the element, as the web view hands a drop of files to the page, and
// answers which of the events the page took over (default prevented).
function dropFiles(selector, files, types = ['dragenter', 'dragover', 'drop']) {
  return page.evaluate(({ selector, files, types }) => {
    const transfer = new DataTransfer();
    for (const { name, text, bytes } of files) {
      transfer.items.add(new File([bytes ? Uint8Array.from(bytes) : text], name, { type: 'application/json' }));
    }
    const target = document.querySelector(selector);
    return types.map((type) => !target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer })));
  }, { selector, files, types });
}

async function dropAndPreview(files, selector = '#import-dropzone') {
  await dropFiles(selector, files);
  await page.waitForSelector('#import-preview', { state: 'visible' });
}

function preview() {
  return page.evaluate(() => {
    const shown = (selector) => {
      const node = document.querySelector(selector);
      return node !== null && getComputedStyle(node).display !== 'none';
    };
    return {
      cards: [...document.querySelectorAll('#import-preview-list .import-file-card')].map((card) => ({
        icon: card.querySelector('.import-card-icon').textContent,
        name: card.querySelector('.import-card-name').textContent,
        badge: card.querySelector('.import-card-type').textContent,
        badgeClass: card.querySelector('.import-card-type').className,
        failed: card.classList.contains('card-error'),
        error: card.querySelector('.import-card-error')?.textContent ?? null,
        stats: card.querySelector('.import-card-stats')
          ? [...card.querySelectorAll('.import-card-stats .import-stat')].map((stat) => stat.textContent) : null,
        boldCounts: [...card.querySelectorAll('.import-card-stats b')].map((bold) => bold.textContent),
        envLabel: card.querySelector('.import-env-name-label')?.textContent ?? null,
        envName: card.querySelector('.import-env-name-input')?.value ?? null,
        note: card.querySelector('.import-card-note')?.textContent ?? null,
        noteItalic: card.querySelector('.import-card-note i')?.textContent ?? null,
      })),
      conflicts: shown('#import-conflict-note')
        ? [...document.querySelectorAll('#import-conflict-note > div')].map((line) => line.textContent) : null,
      zoneShown: shown('#import-dropzone'),
      actionsShown: shown('#import-actions'),
      cancelShown: shown('#import-cancel-btn') && shown('#import-actions'),
    };
  });
}

const modalShown = () => page.evaluate(() => getComputedStyle(document.querySelector('#import-modal')).display !== 'none');
const workspace = () => page.evaluate(async () => structuredClone((await import('/js/store.js')).store.state));
const toastTexts = async () => (await visibleToasts(page)).map((toast) => toast.text);

async function importAndWaitForToast() {
  await page.click('#import-confirm-btn');
  await eventually(async () => assert.equal((await toastTexts()).length, 1));
  return (await toastTexts())[0];
}

test('a collection with variables and an environment dropped together: two cards, then one collection and two environments', async () => {
  await openImport();
  const shop = collectionFile('shop.json', 'Shop API', ['List', 'Create', 'Delete'], [['baseUrl', 'https://shop.test'], ['token', 't']]);
  const staging = envFile('staging.json', 'Staging', [['baseUrl', 'https://staging.test']]);
  const [entered, over, dropped] = await dropFiles('#import-dropzone', [shop, staging], ['dragenter', 'dragover']).then(async (taken) => {
    assert.equal(await page.evaluate(() => document.querySelector('#import-dropzone').classList.contains('drag-over')), true);
    return [...taken, ...(await dropFiles('#import-dropzone', [shop, staging], ['drop']))];
  });
  assert.deepEqual([entered, over, dropped], [true, true, true], 'the page takes the drag over from the web view');
  await page.waitForSelector('#import-preview', { state: 'visible' });

  const shown = await preview();
  assert.deepEqual(shown.cards.map(({ icon, name, badge, badgeClass, failed }) => ({ icon, name, badge, badgeClass, failed })), [
    { icon: '📦', name: 'Shop API', badge: 'Collection', badgeClass: 'import-card-type type-collection', failed: false },
    { icon: '🌍', name: 'staging.json', badge: 'Environment', badgeClass: 'import-card-type type-environment', failed: false },
  ]);
  assert.deepEqual(shown.cards[0].stats, ['3 requests', '2 variables']);
  assert.deepEqual(shown.cards[0].boldCounts, ['3', '2']);
  assert.equal(shown.cards[0].note, '→ Will also create environment "Shop API vars" with 2 collection variables');
  assert.equal(shown.cards[0].noteItalic, '"Shop API vars"');
  assert.equal(shown.cards[0].envName, null);
  assert.deepEqual(shown.cards[1].stats, ['1 variables'], 'the words never change to the singular');
  assert.equal(shown.cards[1].envLabel, 'Environment name:');
  assert.equal(shown.cards[1].envName, 'Staging');
  assert.equal(shown.cards[1].note, null);
  assert.equal(shown.conflicts, null, 'collection variables take no part in conflicts');
  assert.equal(shown.zoneShown, false);
  assert.equal(shown.actionsShown, true);
  assert.equal(await page.evaluate(() => document.querySelector('#import-dropzone').classList.contains('drag-over')), false);

  assert.equal(await importAndWaitForToast(), 'Imported 1 collection, 2 environments, 3 requests');
  assert.equal(await modalShown(), false);
  const state = await workspace();
  assert.deepEqual(state.collections.map((col) => col.name), ['Existing', 'Shop API']);
  assert.deepEqual(state.collections[1].requests.map((req) => req.name), ['List', 'Create', 'Delete']);
  assert.deepEqual(state.environments.map((env) => env.name), ['Old env', 'Shop API vars', 'Staging']);
  assert.equal(state.activeEnvId, state.environments[1].id, 'the first environment created is active');
  assert.equal(await page.textContent('#active-env-name'), 'Shop API vars');
  await page.waitForSelector('.col-name:text-is("Shop API")');
  assert.equal(await page.locator('.req-tab-pill').count(), 0, 'no imported request is opened');

  const written = await eventually(async () => {
    const saved = JSON.parse(await fakeFile(page, DATA_PATH));
    assert.deepEqual(saved.environments.map((env) => env.name), ['Old env', 'Shop API vars', 'Staging']);
    return saved;
  });
  assert.equal(written.collections[1].name, 'Shop API');
});

test('two environments sharing a key: one conflict line in entry order; each becomes an environment with its own value', async () => {
  await openImport();
  await dropAndPreview([
    envFile('a.json', 'A', [['baseUrl', 'https://a.test'], ['only', '1']]),
    envFile('b.json', 'B', [['baseUrl', 'https://b.test']]),
  ]);
  const { conflicts } = await preview();
  assert.equal(conflicts.length, 2);
  assert.match(conflicts[0], /more than one environment file/);
  assert.match(conflicts[0], /nothing is merged/);
  assert.doesNotMatch(conflicts[0], /wins/, 'no file takes precedence');
  assert.equal(conflicts[1], '"baseUrl" appears in: a.json, b.json');

  assert.equal(await importAndWaitForToast(), 'Imported 2 environments');
  const state = await workspace();
  assert.deepEqual(state.environments.slice(1).map(({ name, vars }) => ({ name, vars })), [
    { name: 'A', vars: [{ k: 'baseUrl', v: 'https://a.test' }, { k: 'only', v: '1' }] },
    { name: 'B', vars: [{ k: 'baseUrl', v: 'https://b.test' }] },
  ]);
});

test('one environment defining the same key twice has no conflict note', async () => {
  await openImport();
  await dropAndPreview([envFile('a.json', 'A', [['k', '1'], ['k', '2']])]);
  assert.equal((await preview()).conflicts, null);
});

test('a broken file alone: an error card, no buttons, and ✕ closes the modal', async () => {
  await openImport();
  await dropAndPreview([file('broken.json', '{"info": {'), file('photo.png', '\x89PNG\r\n')]);
  const shown = await preview();
  assert.deepEqual(shown.cards.map(({ icon, name, badge, failed }) => ({ icon, name, badge, failed })), [
    { icon: '⚠️', name: 'broken.json', badge: 'Error', failed: true },
    { icon: '⚠️', name: 'photo.png', badge: 'Error', failed: true },
  ]);
  for (const card of shown.cards) assert.match(card.error, /^Invalid JSON: ./);
  assert.equal(shown.cards[0].stats, null);
  assert.equal(shown.actionsShown, false);
  assert.equal(shown.cancelShown, false);

  await page.click('#import-modal-close');
  assert.equal(await modalShown(), false);
  assert.deepEqual((await workspace()).collections.map((col) => col.name), ['Existing']);
});

test('a file in Latin-1 gets an error card saying so; UTF-8 with a byte-order mark imports', async () => {
  const text = JSON.stringify({ info: { name: 'Café-NAME', schema: 's' }, item: [] });
  await openImport();
  await dropAndPreview([
    { name: 'latin1.json', bytes: [...Buffer.from(text, 'latin1')] },
    { name: 'bom.json', bytes: [0xef, 0xbb, 0xbf, ...Buffer.from(text)] },
  ]);
  const shown = await preview();
  assert.deepEqual(shown.cards.map(({ name, badge, error }) => ({ name, badge, error })), [
    { name: 'latin1.json', badge: 'Error', error: 'The file is not UTF-8 text: byte 0xE9 on line 1 cannot be read as UTF-8. Save it as UTF-8 and import it again.' },
    { name: 'Café-NAME', badge: 'Collection', error: null },
  ]);
  assert.equal(await importAndWaitForToast(), 'Imported 1 collection');
  assert.deepEqual((await workspace()).collections.map((col) => col.name), ['Existing', 'Café-NAME']);
});

test('an unknown JSON file beside a valid one: its card says why, and Import takes only the valid one', async () => {
  await openImport();
  await dropAndPreview([file('package.json', { name: 'x', version: '1.0.0' }), collectionFile('empty.json', 'Empty', [])]);
  const shown = await preview();
  assert.deepEqual(shown.cards.map(({ badge, failed, error }) => ({ badge, failed, error })), [
    { badge: 'Unknown', failed: true, error: 'Not a recognised Postman file (need Collection v2/v2.1 or Environment).' },
    { badge: 'Collection', failed: false, error: null },
  ]);
  assert.deepEqual(shown.cards[1].stats, ['0 requests'], 'a count of 0 is shown, and no variables');
  assert.equal(shown.actionsShown, true);
  assert.equal(await importAndWaitForToast(), 'Imported 1 collection');
  assert.equal((await workspace()).activeEnvId, null, 'no environment was made, so none became active');
});

test('globals: their card and the name in the field; a cleared field takes the name from the file', async () => {
  await openImport();
  await dropAndPreview([fixture('team.postman_globals.json'), envFile('dev.json', 'Dev', [['x', '1']])]);
  const shown = await preview();
  assert.deepEqual([shown.cards[0].icon, shown.cards[0].badge, shown.cards[0].badgeClass, shown.cards[0].envName],
    ['🌐', 'Globals', 'import-card-type type-globals', 'team.postman_globals']);
  const [globalsField, devField] = await page.$$('.import-env-name-input');
  await globalsField.fill('Team globals');
  await devField.fill('');
  assert.equal(await importAndWaitForToast(), 'Imported 2 environments');
  assert.deepEqual((await workspace()).environments.map((env) => env.name), ['Old env', 'Team globals', 'Dev']);
});

test('Browse files clears its last choice before opening, so the same file can be chosen again after reopening', async () => {
  const staging = fixture('staging.postman_environment.json');
  const choose = async () => {
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#import-browse-btn')]);
    assert.equal(chooser.isMultiple(), true);
    const leftOver = await page.evaluate(() => document.querySelector('#import-file-input').files.length);
    await chooser.setFiles({ name: staging.name, mimeType: 'application/json', buffer: Buffer.from(staging.text) });
    await page.waitForSelector('#import-preview', { state: 'visible' });
    return leftOver;
  };
  await openImport();
  assert.equal(await page.getAttribute('#import-file-input', 'accept'), '.json,.sh,.txt,.curl', 'Postman files and files of curl commands');
  assert.equal(await choose(), 0);
  await page.click('#import-cancel-btn');
  assert.equal(await modalShown(), false);

  await openImport();
  assert.deepEqual(await page.evaluate(() => ({
    zone: getComputedStyle(document.querySelector('#import-dropzone')).display,
    preview: getComputedStyle(document.querySelector('#import-preview')).display,
    cards: document.querySelectorAll('.import-file-card').length,
  })), { zone: 'flex', preview: 'none', cards: 0 }, 'reopening starts from the drop zone');
  assert.equal(await choose(), 0, 'the previous choice was cleared');
  assert.deepEqual((await preview()).cards.map((card) => card.envName), ['Staging']);
});

test('a drop on the zone is read once; a later drop anywhere on the modal replaces the whole selection', async () => {
  await openImport();
  await page.evaluate(() => {
    window.__reads = 0;
    const read = File.prototype.arrayBuffer;
    File.prototype.arrayBuffer = function countedRead() {
      window.__reads += 1;
      return read.call(this);
    };
  });
  const many = ['a', 'b', 'c', 'd', 'e', 'f'].map((name) => envFile(`${name}.json`, name, [[name, '1']]));
  await dropAndPreview(many);
  assert.equal(await page.evaluate(() => window.__reads), 6);
  assert.equal((await preview()).cards.length, 6);
  await page.evaluate(() => {
    const list = document.querySelector('#import-preview');
    list.scrollTop = list.scrollHeight;
  });

  await dropFiles('.import-modal-box .modal-title', [collectionFile('c.json', 'C', ['one'])]);
  await eventually(async () => assert.deepEqual((await preview()).cards.map((card) => card.name), ['C']));
  assert.equal(await page.evaluate(() => window.__reads), 7);
  await dropFiles('.import-modal-box .modal-title', many);
  await eventually(async () => assert.equal((await preview()).cards.length, 6));
  assert.equal(await page.evaluate(() => document.querySelector('#import-preview').scrollTop), 0, 'a new preview starts at its top');
});

test('dragging over the modal lights the zone until the drag leaves the modal', async () => {
  await openImport();
  const zoneLit = () => page.evaluate(() => document.querySelector('#import-dropzone').classList.contains('drag-over'));
  const leave = (toSelector) => page.evaluate((to) => {
    document.querySelector('#import-modal').dispatchEvent(new DragEvent('dragleave', {
      bubbles: true, cancelable: true, relatedTarget: to ? document.querySelector(to) : null,
    }));
  }, toSelector);
  assert.deepEqual(await dropFiles('#import-modal', [], ['dragenter']), [true]);
  assert.equal(await zoneLit(), true);
  await leave('.import-modal-box .modal-title');
  assert.equal(await zoneLit(), true, 'moving within the modal');
  await leave('#sidebar');
  assert.equal(await zoneLit(), false, 'leaving the modal');
  await leave(null);
  assert.equal(await zoneLit(), false, 'leaving the window');

  await dropFiles('#import-modal', [], ['dragenter', 'drop']);
  assert.equal(await zoneLit(), false);
  assert.equal((await preview()).zoneShown, true, 'a drop without files changes nothing');
});

test('the modal closes by Cancel, ✕ or a click on the backdrop, not by a click in its box or Escape', async () => {
  const valid = [envFile('a.json', 'A', [])];
  await openImport();
  await page.click('.import-modal-box .modal-title');
  await page.keyboard.press('Escape');
  assert.equal(await modalShown(), true);
  await page.mouse.click(8, 740);
  assert.equal(await modalShown(), false);

  for (const close of ['#import-cancel-btn', '#import-modal-close']) {
    await openImport();
    await dropAndPreview(valid);
    await page.click(close);
    assert.equal(await modalShown(), false, close);
  }
  assert.deepEqual((await workspace()).environments.map((env) => env.name), ['Old env'], 'nothing was imported');
});

test('names and messages from files are shown as text, never as markup', async () => {
  await openImport();
  const hostile = '<img src=x onerror="window.__ran=1">';
  await dropAndPreview([collectionFile('x.json', hostile, [hostile], [[hostile, hostile]]), envFile(`${hostile}.json`, hostile, [[hostile, '1']]), envFile('b.json', 'B', [[hostile, '2']])]);
  const shown = await preview();
  assert.equal(shown.cards[0].name, hostile);
  assert.equal(shown.cards[1].name, `${hostile}.json`);
  assert.equal(shown.cards[1].envName, hostile);
  assert.equal(shown.conflicts[1], `"${hostile}" appears in: ${hostile}.json, b.json`);
  assert.equal(await page.locator('#import-modal img').count(), 0);
  await importAndWaitForToast();
  await page.waitForSelector(`.col-name:text-is('${hostile}')`);
  assert.equal(await page.evaluate(() => window.__ran), undefined);
});

test('the SDK-written files preview as Postman made them', async () => {
  await openImport();
  await dropAndPreview(['shop.postman_collection.json', 'staging.postman_environment.json', 'local.postman_environment.json'].map(fixture));
  const shown = await preview();
  assert.deepEqual(shown.cards.map((card) => [card.name, card.badge, card.stats]), [
    ['Shop API', 'Collection', ['15 requests', '3 variables']],
    ['staging.postman_environment.json', 'Environment', ['3 variables']],
    ['local.postman_environment.json', 'Environment', ['2 variables']],
  ]);
  assert.equal(shown.conflicts[1], '"baseUrl" appears in: staging.postman_environment.json, local.postman_environment.json');
  await saveScreenshot(page, 'import-preview');
  assert.equal(await importAndWaitForToast(), 'Imported 1 collection, 3 environments, 15 requests');
});
