import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { eventually, fakeFile } from '../../support/page/app.js';
import { shareOneApp } from './support/shared-app.js';
import { resetWorkspace, DATA_PATH } from '../../support/page/workspace.js';

// One page for the whole file; each test starts from environments of its own, the picker and
// the modal closed.
let page;
shareOneApp({}, {}, (app) => {
  page = app.page;
});
beforeEach(async () => {
  await page.setViewportSize({ width: 1200, height: 760 });
});

const LOCAL = { id: 'e1', name: 'Local', vars: [{ k: 'baseUrl', v: 'http://127.0.0.1:3000' }, { k: 'token', v: '' }] };
const STAGING = { id: 'e2', name: 'Staging', vars: [{ k: 'baseUrl', v: 'https://staging.test' }] };
const EMPTY = { id: 'e3', name: 'Empty', vars: [{ k: '', v: 'unnamed' }] };

// Puts the environments into a workspace as a data file load would, and starts recording the
// workspace announcements that ask for a write.
async function useEnvironments(environments, activeEnvId = null, { linked = false } = {}) {
  await page.evaluate(() => {
    document.querySelector('#env-dropdown')?.remove();
  });
  // A modal closed by the previous test finishes closing first.
  await page.waitForSelector('#env-modal:not(.open)', { state: 'attached' });
  await resetWorkspace(page, [], { linked });
  await page.evaluate(async ({ environments, activeEnvId }) => {
    const { onChange } = await import('/js/store.js');
    const { replaceWorkspace } = await import('/js/actions/datafile.js');
    replaceWorkspace({ collections: [{ id: 'c', name: 'C', open: false, baseUrl: '', requests: [] }], environments, activeEnvId });
    window.__writesAsked = 0;
    window.__stopRecording?.();
    window.__stopRecording = onChange('workspace', ({ persist }) => {
      if (persist) window.__writesAsked += 1;
    });
  }, { environments: structuredClone(environments), activeEnvId });
}

const writesAsked = () => page.evaluate(() => window.__writesAsked);
const label = () => page.textContent('#active-env-name');
const workspace = () => page.evaluate(async () => structuredClone((await import('/js/store.js')).store.state));

async function openEnvModal() {
  await page.click('#open-env-btn');
  await page.waitForSelector('#env-modal.open.visible');
}

async function closeEnvModal() {
  await page.click('#env-modal-close');
  await page.waitForSelector('#env-modal:not(.open)', { state: 'attached' });
}

const card = (name) => `.env-block:has(.env-name:text-is("${name}"))`;

// Each card as drawn: name, open, active, the pill, the count badge (and whether it shows).
function cards() {
  return page.$$eval('#env-list .env-block', (blocks) => blocks.map((block) => {
    const count = block.querySelector('.env-var-count');
    return {
      name: block.querySelector('.env-name').textContent,
      open: block.classList.contains('open'),
      active: block.classList.contains('active-env'),
      pill: block.querySelector('.env-active-pill')?.textContent ?? null,
      count: count?.textContent ?? null,
      countShown: count ? getComputedStyle(count).display !== 'none' : false,
      bodyShown: getComputedStyle(block.querySelector('.env-block-body')).display !== 'none',
    };
  }));
}

async function answerDialog({ type, confirm = true } = {}) {
  await page.waitForSelector('#dialog-overlay.visible');
  if (type !== undefined) await page.fill('#dialog-input', type);
  await page.click(confirm ? '#dialog-confirm' : '#dialog-cancel');
  await page.waitForSelector('#dialog-overlay', { state: 'hidden' });
}

const dialogTexts = () => page.evaluate(() => ({
  title: document.querySelector('#dialog-title').textContent,
  msg: document.querySelector('#dialog-msg').textContent,
  confirm: document.querySelector('#dialog-confirm').textContent,
  danger: document.querySelector('#dialog-confirm').classList.contains('btn-danger'),
  input: getComputedStyle(document.querySelector('#dialog-input')).display !== 'none',
}));

const openCases = [
  {
    name: 'the active card is open, others collapsed with their count',
    envs: [LOCAL, STAGING, EMPTY], active: 'e2',
    expect: [
      { name: 'Local', open: false, active: false, pill: null, count: '2 vars', countShown: true, bodyShown: false },
      { name: 'Staging', open: true, active: true, pill: 'active', count: '1 var', countShown: false, bodyShown: true },
      { name: 'Empty', open: false, active: false, pill: null, count: null, countShown: false, bodyShown: false },
    ],
  },
  {
    name: 'with none active every card is collapsed',
    envs: [LOCAL, STAGING], active: null,
    expect: [
      { name: 'Local', open: false, active: false, pill: null, count: '2 vars', countShown: true, bodyShown: false },
      { name: 'Staging', open: false, active: false, pill: null, count: '1 var', countShown: true, bodyShown: false },
    ],
  },
  {
    name: 'the only environment is open though not active',
    envs: [LOCAL], active: null,
    expect: [{ name: 'Local', open: true, active: false, pill: null, count: '2 vars', countShown: false, bodyShown: true }],
  },
];

test('cards: open rules, the active pill and the count badge shown only while collapsed', async () => {
  for (const { name, envs, active, expect } of openCases) {
    await useEnvironments(envs, active);
    await openEnvModal();
    assert.deepEqual(await cards(), expect, name);
    await closeEnvModal();
  }
});

test('cards: the head toggles its card; rename, use and del do not', async () => {
  await useEnvironments([LOCAL, STAGING], 'e2');
  await openEnvModal();
  const openStates = async () => (await cards()).map((c) => c.open);
  await page.click(`${card('Local')} .env-name`);
  assert.deepEqual(await openStates(), [true, true]);
  await page.click(`${card('Staging')} .env-block-head`, { position: { x: 400, y: 20 } });
  assert.deepEqual(await openStates(), [true, false]);
  await page.hover(`${card('Local')} .env-block-head`);
  await page.click(`${card('Local')} .env-rename-btn`);
  await page.keyboard.press('Escape');
  await page.click(`${card('Local')} .env-del-btn`);
  await answerDialog({ confirm: false });
  assert.deepEqual(await openStates(), [true, false], 'rename and del leave the card as it was');
  await closeEnvModal();
});

test('modal: ✕ and the backdrop close it, the box and Escape do not, and it opens again at once', async () => {
  await useEnvironments([LOCAL]);
  await openEnvModal();
  await page.click('.env-modal-box .modal-title');
  await page.keyboard.press('Escape');
  assert.equal(await page.isVisible('#env-modal.open.visible'), true, 'a click in the box and Escape keep it');
  // A selection dragged from a field out onto the backdrop is no click on the backdrop.
  const field = await page.locator(`${card('Local')} .kv-value`).first().boundingBox();
  await page.mouse.move(field.x + 10, field.y + 10);
  await page.mouse.down();
  await page.mouse.move(20, 400);
  await page.mouse.up();
  assert.equal(await page.isVisible('#env-modal.open.visible'), true, 'a drag out of the box keeps it');
  // A press and release on the backdrop, the state read and the modal opened again while it
  // closes, all in one task: a busy machine cannot let the 220 ms pass in between.
  const closing = await page.evaluate(() => {
    const overlay = document.querySelector('#env-modal');
    overlay.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    overlay.dispatchEvent(new MouseEvent('mouseup', { bubbles: true }));
    overlay.click();
    const classes = [...overlay.classList];
    document.querySelector('#open-env-btn').click();
    return classes;
  });
  assert.deepEqual(closing, ['modal-overlay', 'open', 'closing']);
  // Opened again while it closed: the pending close leaves it open.
  await page.waitForSelector('#env-modal.open.visible');
  await page.waitForTimeout(300);
  assert.equal(await page.isVisible('#env-modal.open.visible'), true);
  await closeEnvModal();
  assert.equal(await page.isVisible('#env-list'), false);
});

test('rename: Enter, leaving the field and Escape; the label follows the active one at once', async () => {
  await useEnvironments([LOCAL, STAGING], 'e1', { linked: true });
  await openEnvModal();
  const rename = async (name) => {
    await page.hover(`${card(name)} .env-block-head`);
    await page.click(`${card(name)} .env-rename-btn`);
  };
  await rename('Local');
  const field = `${card('Local')} .env-name-input`;
  assert.deepEqual(await page.$eval(field, (input) => ({
    value: input.value, focused: document.activeElement === input, selected: input.selectionEnd - input.selectionStart,
    nameShown: getComputedStyle(input.parentElement.querySelector('.env-name')).display !== 'none',
  })), { value: 'Local', focused: true, selected: 5, nameShown: false });
  await page.keyboard.type('  Dev box ');
  await page.keyboard.press('Enter');
  assert.equal(await label(), 'Dev box', 'the label follows at once');
  assert.equal(await page.isVisible(`${card('Dev box')} .env-name`), true);
  assert.equal(await page.isVisible(`${card('Dev box')} .env-name-input`), false);
  assert.equal(await writesAsked(), 1);

  // Leaving the field commits too.
  await rename('Staging');
  await page.keyboard.type('Prod');
  await page.click('.env-modal-box .modal-title');
  assert.deepEqual((await cards()).map((c) => c.name), ['Dev box', 'Prod']);
  assert.equal(await writesAsked(), 2);

  // Escape, an empty name and the same name change nothing and ask for no write.
  const unchanged = [
    { keys: ['X', 'Escape'] },
    { keys: ['Control+A', 'Backspace', 'Enter'] },
    { keys: ['Control+A', 'Space', 'Space', 'Enter'] },
    { keys: ['End', 'Space', 'Enter'] },
  ];
  for (const { keys } of unchanged) {
    await rename('Dev box');
    for (const key of keys) await page.keyboard.press(key);
    assert.deepEqual((await cards()).map((c) => c.name), ['Dev box', 'Prod'], keys.join(' '));
    assert.equal(await page.isVisible(`${card('Dev box')} .env-name-input`), false);
  }
  assert.equal(await writesAsked(), 2, 'no write for a rename that changes nothing');
  assert.equal(await label(), 'Dev box');
  await eventually(async () => {
    const file = JSON.parse(await fakeFile(page, DATA_PATH));
    assert.deepEqual(file.environments.map((env) => env.name), ['Dev box', 'Prod']);
  });
  await closeEnvModal();
});

test('use: the environment becomes active, the cards follow the open rules again, the label follows', async () => {
  await useEnvironments([LOCAL, STAGING, EMPTY], 'e2');
  await openEnvModal();
  await page.click(`${card('Empty')} .env-block-head`, { position: { x: 300, y: 20 } });
  await page.click(`${card('Local')} .env-use-btn`);
  assert.equal(await label(), 'Local');
  assert.deepEqual((await cards()).map(({ name, open, active, pill }) => ({ name, open, active, pill })), [
    { name: 'Local', open: true, active: true, pill: 'active' },
    { name: 'Staging', open: false, active: false, pill: null },
    { name: 'Empty', open: false, active: false, pill: null },
  ]);
  assert.equal(await writesAsked(), 1);
  assert.equal((await workspace()).activeEnvId, 'e1');
  await closeEnvModal();
});

test('del: the danger confirmation; deleting the active environment sets the label to none', async () => {
  await useEnvironments([LOCAL, STAGING], 'e2');
  assert.equal(await label(), 'Staging');
  await openEnvModal();
  await page.click(`${card('Staging')} .env-del-btn`);
  await page.waitForSelector('#dialog-overlay.visible');
  assert.deepEqual(await dialogTexts(), {
    title: 'Delete environment', msg: 'Delete "Staging"? This cannot be undone.', confirm: 'Delete', danger: true, input: false,
  });
  await answerDialog({ confirm: false });
  assert.deepEqual((await cards()).map((c) => c.name), ['Local', 'Staging'], 'cancelled: nothing deleted');
  assert.equal(await writesAsked(), 0);

  await page.click(`${card('Staging')} .env-del-btn`);
  await answerDialog();
  assert.equal(await label(), 'none');
  assert.deepEqual(await cards(), [
    { name: 'Local', open: true, active: false, pill: null, count: '2 vars', countShown: false, bodyShown: true },
  ], 'the only card left is open');
  assert.equal(await page.isVisible('#env-modal.open.visible'), true, 'the modal stays open');
  const { environments, activeEnvId } = await workspace();
  assert.deepEqual({ ids: environments.map((env) => env.id), activeEnvId }, { ids: ['e1'], activeEnvId: null });
  assert.equal(await writesAsked(), 1);
  await closeEnvModal();
});

test('new environment: the prompt, a card at the end, the active one unchanged; cancel does nothing', async () => {
  await useEnvironments([LOCAL], 'e1');
  await openEnvModal();
  await page.click('#new-env-btn');
  await page.waitForSelector('#dialog-overlay.visible');
  assert.deepEqual(await dialogTexts(), {
    title: 'New environment', msg: 'Enter a name for the environment', confirm: 'OK', danger: false, input: true,
  });
  assert.equal(await page.inputValue('#dialog-input'), '');
  await answerDialog({ confirm: false });
  assert.equal((await cards()).length, 1);
  await page.click('#new-env-btn');
  await answerDialog({ type: '  <b>QA</b>  ' });
  assert.deepEqual((await cards()).map(({ name, open, active, count }) => ({ name, open, active, count })), [
    { name: 'Local', open: true, active: true, count: '2 vars' },
    { name: '<b>QA</b>', open: false, active: false, count: null },
  ]);
  assert.equal(await page.locator('#env-list b').count(), 0, 'a name enters as text');
  assert.equal(await label(), 'Local');
  const created = (await workspace()).environments[1];
  assert.deepEqual({ name: created.name, vars: created.vars }, { name: '<b>QA</b>', vars: [] });
  assert.equal(await writesAsked(), 1);
  await closeEnvModal();
});

test('variables: a plain table over vars; edits, removals and a row added ask for a write', async () => {
  await useEnvironments([LOCAL, STAGING], 'e1', { linked: true });
  await page.evaluate(() => {
    window.__sidebarTree = document.querySelector('#collections-list').firstChild;
  });
  await openEnvModal();
  const table = `${card('Local')} .kv-table`;
  assert.deepEqual(await page.$$eval(`${table} th`, (heads) => heads.map((th) => th.textContent)), ['key', 'value', '']);
  assert.equal(await page.locator(`${table} .kv-check`).count(), 0);
  assert.deepEqual(await page.$$eval(`${table} .kv-key`, (keys) => keys.map((key) => key.value)), ['baseUrl', 'token']);

  await page.click(`${card('Local')} .kv-add`);
  assert.equal(await writesAsked(), 1, 'a blank row is kept too');
  assert.deepEqual((await workspace()).environments[0].vars[2], { k: '', v: '', enabled: true });

  await page.locator(`${table} .kv-value`).nth(1).fill('secret-1');
  await page.locator(`${table} .kv-key`).nth(2).fill('tenant');
  assert.equal(await writesAsked(), 3);
  await page.locator(`${table} .kv-del`).first().click();
  assert.equal(await writesAsked(), 4);
  assert.deepEqual((await workspace()).environments[0].vars, [
    { k: 'token', v: 'secret-1' }, { k: 'tenant', v: '', enabled: true },
  ]);

  // Collapsed, the card counts what the table now holds.
  await page.click(`${card('Local')} .env-name`);
  assert.deepEqual((await cards())[0], {
    name: 'Local', open: false, active: true, pill: 'active', count: '2 vars', countShown: true, bodyShown: false,
  });
  assert.equal(await page.evaluate(() => document.querySelector('#collections-list').firstChild === window.__sidebarTree), true,
    'the sidebar is not redrawn for a change of the environments alone');
  await eventually(async () => {
    const file = JSON.parse(await fakeFile(page, DATA_PATH));
    assert.deepEqual(file.environments[0].vars, [{ k: 'token', v: 'secret-1' }, { k: 'tenant', v: '', enabled: true }]);
  });
  await closeEnvModal();
});

// The picker's items: text, check mark and the active-env class.
function pickerItems() {
  return page.$$eval('#env-dropdown .env-dropdown-item', (items) => items.map((item) => ({
    text: item.textContent, active: item.classList.contains('active-env'),
  })));
}

test('picker: items with the check mark, placed under the button, rebuilt by a second click', async () => {
  const cases = [
    { envs: [LOCAL, STAGING], active: 'e2', items: [['No environment', false], ['Local', false], ['✓Staging', true]], separator: 1 },
    { envs: [LOCAL], active: null, items: [['✓No environment', true], ['Local', false]], separator: 1 },
    { envs: [], active: null, items: [['✓No environment', true]], separator: 0 },
  ];
  for (const { envs, active, items, separator } of cases) {
    await useEnvironments(envs, active);
    await page.click('#env-btn');
    assert.deepEqual((await pickerItems()).map(({ text, active: on }) => [text, on]), items);
    assert.equal(await page.locator('#env-dropdown .env-dropdown-sep').count(), separator);
  }
  await page.click('#env-btn');
  assert.equal(await page.locator('#env-dropdown').count(), 1, 'a second click shows one list');
  const place = await page.evaluate(() => {
    const button = document.querySelector('#env-btn').getBoundingClientRect();
    const list = document.querySelector('#env-dropdown');
    // Its own box moves while the opening animation scales it.
    const style = getComputedStyle(list);
    return {
      fourBelow: Math.abs(parseFloat(style.top) - button.bottom - 4) < 0.5,
      leftAligned: Math.abs(parseFloat(style.left) - button.left) < 0.5,
      position: style.position, wide: list.offsetWidth >= 190,
    };
  });
  assert.deepEqual(place, { fourBelow: true, leftAligned: true, position: 'fixed', wide: true });
});

test('picker: a choice sets the active environment, the label and the data file; a click outside closes it', async () => {
  await useEnvironments([LOCAL, { ...STAGING, name: '<i>Staging</i>' }], null, { linked: true });
  assert.equal(await label(), 'none');
  await page.click('#env-btn');
  await page.click('#env-dropdown .env-dropdown-item:has-text("Staging")');
  assert.equal(await page.locator('#env-dropdown').count(), 0);
  assert.equal(await label(), '<i>Staging</i>');
  assert.equal(await page.locator('#env-btn i').count(), 0, 'the name enters as text');
  await eventually(async () => assert.equal(JSON.parse(await fakeFile(page, DATA_PATH)).activeEnvId, 'e2'));

  await page.click('#env-btn');
  await page.click('#env-dropdown .env-dropdown-sep');
  assert.equal(await page.locator('#env-dropdown').count(), 1, 'a click inside keeps it');
  await page.click('#env-dropdown .env-dropdown-item:has-text("No environment")');
  assert.equal(await label(), 'none');
  await eventually(async () => assert.equal(JSON.parse(await fakeFile(page, DATA_PATH)).activeEnvId, null));

  await page.click('#env-btn');
  await page.click('#empty-state');
  assert.equal(await page.locator('#env-dropdown').count(), 0, 'a click outside removes it');
  assert.equal(await writesAsked(), 2);
});

test('the label follows a workspace read from a file', async () => {
  await useEnvironments([LOCAL, STAGING], 'e2');
  assert.equal(await label(), 'Staging');
  await useEnvironments([LOCAL, STAGING], 'missing');
  assert.equal(await label(), 'none');
});
