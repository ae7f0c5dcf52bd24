import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { eventually, fakeFile } from '../../support/page/app.js';
import { shareOneApp } from './support/shared-app.js';
import { resetWorkspace, request, DATA_PATH } from '../../support/page/workspace.js';

// One page for the whole file; each test starts from a workspace of its own with no tab open
// (a fresh page per test costs seconds on a loaded machine).
let page;
shareOneApp({ openAnswer: DATA_PATH, saveAnswer: DATA_PATH }, {}, (app) => {
  page = app.page;
});
beforeEach(async () => {
  await page.setViewportSize({ width: 1200, height: 760 });
});

function tabBar() {
  return page.evaluate(() => ({
    names: [...document.querySelectorAll('.req-tab-pill .req-tab-name')].map((el) => el.textContent),
    active: document.querySelector('.req-tab-pill.active .req-tab-name')?.textContent ?? null,
    barShown: getComputedStyle(document.querySelector('#req-tab-bar-wrap')).display !== 'none',
    emptyShown: getComputedStyle(document.querySelector('#empty-state')).display !== 'none',
    editorShown: getComputedStyle(document.querySelector('#request-area')).display !== 'none',
  }));
}

const openRequest = (name) => page.click(`.req-item:has(.req-name:text-is("${name}"))`);
const pill = (name) => `.req-tab-pill:has(.req-tab-name:text-is("${name}"))`;
// The close button shows on the active pill and under the mouse only.
async function closePill(name) {
  await page.hover(pill(name));
  await page.click(`${pill(name)} .req-tab-close`);
}

async function answerDialog({ type, confirm = true } = {}) {
  await page.waitForSelector('#dialog-overlay.visible');
  if (type !== undefined) await page.fill('#dialog-input', type);
  await page.click(confirm ? '#dialog-confirm' : '#dialog-cancel');
  await page.waitForSelector('#dialog-overlay', { state: 'hidden' });
}

async function openMenu(colName, entry) {
  await page.hover(`.col-header:has(.col-name:text-is("${colName}"))`);
  await page.click(`.col-header:has(.col-name:text-is("${colName}")) .col-dots-btn`);
  if (entry) await page.click(`.col-menu-item:has-text("${entry}")`);
}

// Tabs A, B, C open (the seed's three requests); which one is active, which one is closed, and
// which one is active afterwards.
const A = 'List users';
const B = 'Get post';
const C = 'Create post';
const neighbourCases = [
  { active: B, close: A, then: B, left: [B, C] },
  { active: B, close: C, then: B, left: [A, B] },
  { active: B, close: B, then: C, left: [A, C] },
  { active: C, close: C, then: B, left: [A, B] },
];

const EMPTY = { names: [], active: null, barShown: false, emptyShown: true, editorShown: false };


// The text of the body's code editor.
async function bodyEditorText() {
  await page.waitForSelector('.code-editor .cm-content');
  return page.evaluate(async () => {
    const { EditorView } = await import('/js/vendor/codemirror.js');
    return EditorView.findFromDOM(document.querySelector('.code-editor')).state.doc.toString();
  });
}

test('tabs: closing a tab keeps or hands on the active tab by the neighbour rules', async () => {
  for (const { active, close, then, left } of neighbourCases) {
    await resetWorkspace(page);
    for (const name of [A, B, C]) await openRequest(name);
    await page.click(pill(active));
    await closePill(close);
    const bar = await tabBar();
    assert.deepEqual({ names: bar.names, active: bar.active }, { names: left, active: then }, `${active} active, ${close} closed`);
    assert.equal(await page.inputValue('#req-name-input'), then);
    assert.equal(await page.textContent('.req-item.active .req-name'), then);
  }
  // The last case left A and B.
  await closePill(A);
  await closePill(B);
  assert.deepEqual(await tabBar(), EMPTY, 'closing the only tab shows the empty state');
  assert.equal(await page.locator('.req-item.active').count(), 0);
});

// Leaving the name field commits and shows the name; the click that took the focus away must
// still do what it was aimed at, the first time.
const clickAfterNameCases = [
  { target: 'another pill', click: () => page.click(pill(A)), check: async () => assert.equal((await tabBar()).active, A) },
  { target: 'the close button of another pill', click: () => closePill(A), check: async () => assert.deepEqual((await tabBar()).names, [`${B} renamed`]) },
  { target: 'a sidebar request', click: () => openRequest(C), check: async () => assert.equal((await tabBar()).active, C) },
  {
    target: 'a collection header',
    click: () => page.click('.col-header:has(.col-name:text-is("Example API"))', { position: { x: 40, y: 10 } }),
    check: async () => assert.equal(await page.locator('.req-item').count(), 0),
  },
];

test('tabs: the first click after the name field had the focus is not lost', async () => {
  for (const { target, click, check } of clickAfterNameCases) {
    await resetWorkspace(page);
    await openRequest(A);
    await openRequest(B);
    await page.click('#req-name-input');
    await page.keyboard.type(' renamed');
    await click();
    await check().catch((error) => { error.message = `${target}: ${error.message}`; throw error; });
  }
});

test('tabs: a request opens one tab however often it is clicked, and keeps its working copy', async () => {
  await resetWorkspace(page);
  await openRequest(A);
  await page.fill('#url-input', 'https://edited.test/');
  await openRequest(B);
  await openRequest(A);
  await openRequest(A);
  assert.deepEqual((await tabBar()).names, [A, B]);
  assert.equal(await page.inputValue('#url-input'), 'https://edited.test/');
});

test('tabs: each request tab remembers its editor tab', async () => {
  await resetWorkspace(page);
  await openRequest(A);
  await page.click('#tabs-row .tab[data-tab="auth"]');
  await openRequest(C);
  assert.equal(await page.getAttribute('#tabs-row .tab.active', 'data-tab'), 'params');
  await page.click('#tabs-row .tab[data-tab="body"]');
  await page.click(pill(A));
  assert.equal(await page.getAttribute('#tabs-row .tab.active', 'data-tab'), 'auth');
  await page.click(pill(C));
  assert.equal(await page.getAttribute('#tabs-row .tab.active', 'data-tab'), 'body');
  assert.equal(await bodyEditorText(), '{\n  "title": "Hello",\n  "body": "World",\n  "userId": 1\n}');
});

test('tabs: a tab shows its own response record again when switched back to; a tab without one shows none', async () => {
  await resetWorkspace(page);
  await openRequest(A);
  await openRequest(B);
  await page.evaluate(async () => {
    const { store } = await import('/js/store.js');
    store.tabs[0].response = {
      visible: true, text: '{"ok":true}', bodyHtml: '<span class="json-key">"ok":</span> <b>x</b>',
      statusHtml: '201 Created <i>', statusClass: 'res-2xx', time: '42ms', size: '11 B',
      hdrs: [{ key: 'content-type', val: 'application/json' }, { key: 'x-id', val: '<7>' }],
    };
  });
  assert.equal(await page.isVisible('#response-panel'), false);
  await page.click(pill(A));
  const shown = await page.evaluate(() => ({
    pill: document.querySelector('#res-status-pill').textContent,
    pillClass: document.querySelector('#res-status-pill').className,
    time: document.querySelector('#res-time').textContent,
    size: document.querySelector('#res-size').textContent,
    key: document.querySelector('#res-body .json-key')?.textContent,
    headers: [...document.querySelectorAll('#res-hdr-tbody tr')].map((tr) => [tr.cells[0].textContent, tr.cells[1].textContent]),
    count: document.querySelector('#res-hdr-count').textContent,
  }));
  assert.deepEqual(shown, {
    pill: '201 Created <i>', pillClass: 'res-pill res-2xx', time: '42ms', size: '11 B', key: '"ok":',
    headers: [['content-type', 'application/json'], ['x-id', '<7>']], count: '2',
  });
  assert.equal(await page.isVisible('#res-copy-btn'), true);
  await page.click(pill(B));
  assert.equal(await page.isVisible('#response-panel'), false);
  assert.equal(await page.isVisible('#res-copy-btn'), false);
});

test('tabs: with many tabs the scroll buttons appear and move the bar by 160 px', async () => {
  const requests = Array.from({ length: 10 }, (_, i) => request(`q${i}`, `Request number ${i}`));
  await resetWorkspace(page, [{ id: 'c', name: 'Many', open: true, requests }]);
  await page.evaluate(async (ids) => {
    const { loadRequest } = await import('/js/actions/tabs.js');
    ids.forEach(loadRequest);
  }, requests.map((req) => req.id));
  await page.click(pill('Request number 0'));
  // Bringing the first pill into sight may leave the bar a few pixels from its start (the
  // click's own scrolling, then the app's): the bar is put at its start to measure from there.
  await page.evaluate(() => document.querySelector('#req-tab-bar').scrollTo({ left: 0 }));
  const scrolledTo = (offset) => eventually(async () => {
    const now = await page.evaluate(() => ({
      left: document.querySelector('#tab-scroll-left').classList.contains('visible'),
      right: document.querySelector('#tab-scroll-right').classList.contains('visible'),
      offset: document.querySelector('#req-tab-bar').scrollLeft,
    }));
    assert.equal(now.offset, offset);
    return now;
  });
  assert.deepEqual(await scrolledTo(0), { left: false, right: true, offset: 0 });
  await page.click('#tab-scroll-right');
  assert.deepEqual(await scrolledTo(160), { left: true, right: true, offset: 160 });
});

test('sidebar: folding hides the active request but keeps its tab; unfolding shows it highlighted', async () => {
  await resetWorkspace(page);
  await openRequest(A);
  await page.click('.col-header');
  assert.equal(await page.locator('.req-item').count(), 0);
  assert.deepEqual((await tabBar()).names, [A]);
  await page.click('.col-header');
  assert.equal(await page.textContent('.req-item.active .req-name'), A);
});

test('sidebar: new collection, add request and rename through the page\'s own dialogs, then written', async () => {
  await resetWorkspace(page, null, { linked: true });
  await page.click('#new-col-btn');
  await answerDialog({ type: '  Billing <b>  ' });
  assert.equal(await page.textContent('.collection:last-child .col-name'), 'Billing <b>');
  // The new collection's settings open by themselves.
  await page.click('.col-settings-overlay.visible .modal-close');
  await page.waitForSelector('.col-settings-overlay', { state: 'detached' });
  await openMenu('Billing <b>', 'Add request');
  await answerDialog({ type: 'List invoices' });
  assert.equal(await page.textContent('.collection:last-child .req-item.active .req-name'), 'List invoices');
  assert.equal((await tabBar()).active, 'List invoices');
  await openMenu('Billing <b>', 'Rename');
  assert.equal(await page.inputValue('#dialog-input'), 'Billing <b>');
  await answerDialog({ type: 'Billing' });
  const written = await eventually(async () => {
    const file = JSON.parse(await fakeFile(page, DATA_PATH));
    assert.equal(file.collections.at(-1).name, 'Billing');
    return file.collections.at(-1);
  });
  assert.match(written.id, /^[0-9a-z]{6}$/);
  assert.deepEqual({ ...written, id: 'x', requests: written.requests.map((req) => ({ ...req, id: 'y', auth: req.auth.type })) }, {
    id: 'x', name: 'Billing', open: true, baseUrl: '',
    colAuth: { type: 'none', token: '', user: '', pass: '', key: '', value: '' },
    requests: [{
      id: 'y', name: 'List invoices', method: 'GET', url: '', params: [], pathParams: [], headers: [], body: '',
      bodyType: 'json', formData: [], auth: 'inherit',
    }],
  });
});

test('sidebar: "Add request" on a folded collection unfolds it; a cancelled prompt changes nothing', async () => {
  await resetWorkspace(page);
  await page.click('.col-header');
  await openMenu('Example API', 'Add request');
  await answerDialog({ confirm: false });
  assert.equal(await page.locator('.req-item').count(), 0);
  await openMenu('Example API', 'Add request');
  await answerDialog({ type: 'Fresh' });
  assert.deepEqual(await page.$$eval('.req-item .req-name', (els) => els.map((el) => el.textContent)), [A, B, C, 'Fresh']);
  assert.equal(await page.textContent('.req-item.active .req-name'), 'Fresh');
});

test('sidebar: deleting a collection closes the tabs of its requests and shows the empty state', async () => {
  const example = { id: 'c1', name: 'Example', open: true, requests: [request('e1', 'First'), request('e2', 'Second')] };
  const other = { id: 'c2', name: 'Other', open: true, requests: [request('o1', 'Other one')] };
  await resetWorkspace(page, [example, other], { linked: true });
  await openRequest('First');
  await openRequest('Second');
  await openMenu('Example', 'Delete collection');
  assert.equal(await page.textContent('#dialog-msg'), 'Delete "Example" and all its requests? This cannot be undone.');
  assert.equal(await page.textContent('#dialog-confirm'), 'Delete');
  await answerDialog();
  assert.deepEqual(await tabBar(), EMPTY);
  assert.deepEqual(await page.$$eval('.col-name', (els) => els.map((el) => el.textContent)), ['Other']);
  await eventually(async () => {
    const file = JSON.parse(await fakeFile(page, DATA_PATH));
    assert.deepEqual(file.collections.map((col) => col.id), ['c2']);
  });
});

test('sidebar: deleting a request whose tab is not active closes that tab only', async () => {
  await resetWorkspace(page);
  for (const name of [A, B, C]) await openRequest(name);
  await page.hover(`.req-item:has(.req-name:text-is("${A}"))`);
  await page.click(`.req-item:has(.req-name:text-is("${A}")) .req-del`);
  assert.equal(await page.textContent('#dialog-msg'), 'Delete this request? This cannot be undone.');
  await answerDialog();
  assert.deepEqual((await tabBar()).names, [B, C]);
  assert.equal((await tabBar()).active, C);
  assert.equal(await page.locator('.req-item').count(), 2);
});

// Sidebar width, window width, and where the menu's left edge must be.
const placementCases = [
  { name: 'below its button, left edges aligned', sidebar: 250, width: 1200, left: (button) => button.left },
  { name: 'near the right edge of a narrow window, 180 px from it', sidebar: 480, width: 560, left: () => 560 - 180 },
];

test('collection menu: placed below its button, never closer than 180 px to the right edge', async () => {
  await resetWorkspace(page);
  for (const { name, sidebar, width, left } of placementCases) {
    await page.setViewportSize({ width, height: 600 });
    await page.$eval('#sidebar', (el, px) => { el.style.width = `${px}px`; }, sidebar);
    await openMenu('Example API');
    const box = await page.$eval('.col-dots-btn', (el) => el.getBoundingClientRect().toJSON());
    // Read from the style: the opening animation scales the box for a moment.
    const menu = await page.$eval('.col-menu', (el) => ({
      top: parseFloat(el.style.top), left: parseFloat(el.style.left), right: parseFloat(el.style.left) + el.offsetWidth,
    }));
    assert.ok(Math.abs(menu.top - (box.bottom + 2)) < 0.5, `${name}: top ${menu.top}, button bottom ${box.bottom}`);
    assert.ok(Math.abs(menu.left - left(box)) < 0.5, `${name}: left ${menu.left}`);
    assert.ok(menu.right <= width, `${name}: the menu stays inside the window`);
    assert.deepEqual(await page.$$eval('.col-menu-item', (els) => els.map((el) => el.textContent)),
      ['✎Rename', '⚙Edit collection', '+Add request', '▶Run', '✕Delete collection']);
    await page.click('#topbar', { position: { x: 2, y: 2 } });
  }
  await page.$eval('#sidebar', (el) => { el.style.width = ''; });
});

test('collection menu: one at a time; a click outside closes it; a click on the dots does not fold', async () => {
  // Alpha's requests keep Beta's header clear of Alpha's menu.
  const alphaRequests = Array.from({ length: 6 }, (_, i) => request(`a${i}`, `Alpha ${i}`));
  await resetWorkspace(page, [{ id: 'a', name: 'Alpha', open: true, requests: alphaRequests }, { id: 'b', name: 'Beta', open: true, requests: [] }]);
  await openMenu('Alpha');
  await openMenu('Beta');
  assert.equal(await page.locator('.col-menu').count(), 1);
  assert.equal(await page.locator('.col-header.open').count(), 2);
  await page.click('#empty-state');
  assert.equal(await page.locator('.col-menu').count(), 0);
});

test('a data file opened over open tabs drops them and opens the active request afresh from the file', async () => {
  await resetWorkspace(page);
  const fromFile = { id: 'c1', name: 'From file', open: true, requests: [request('r1', A, { url: 'https://file.test/users' })] };
  await page.evaluate(({ path, text }) => window.__fake.files.set(path, text), {
    path: DATA_PATH, text: JSON.stringify({ collections: [fromFile], environments: [], activeEnvId: null, layoutVersion: 2 }),
  });
  await openRequest(B);
  await openRequest(A);
  await page.fill('#url-input', 'https://unsaved.test/');
  await page.fill('#req-name-input', 'Not to be committed');
  await page.click('#open-file-btn');
  await eventually(async () => assert.equal(await page.textContent('#file-status'), 'work.json'));
  assert.deepEqual((await tabBar()).names, [A]);
  assert.equal(await page.inputValue('#url-input'), 'https://file.test/users');
  await page.click('#save-btn');
  // The file was put there as one line; the write after Save is indented.
  const text = await eventually(async () => {
    const now = await fakeFile(page, DATA_PATH);
    assert.ok(now.startsWith('{\n'), 'written again');
    return now;
  });
  const saved = JSON.parse(text).collections[0].requests[0];
  assert.deepEqual([saved.name, saved.url], [A, 'https://file.test/users']);
});
