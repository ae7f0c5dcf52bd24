import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { eventually, fakeFile, visibleToasts } from '../../support/page/app.js';
import { shareOneApp } from './support/shared-app.js';
import { resetWorkspace, request, DATA_PATH } from '../../support/page/workspace.js';

// One page for the whole file; each test starts from a workspace of its own.
let page;
shareOneApp({ openAnswer: DATA_PATH, saveAnswer: DATA_PATH }, {}, (app) => {
  page = app.page;
});
beforeEach(async () => {
  await page.setViewportSize({ width: 1200, height: 760 });
  await page.evaluate(() => {
    // A modal a failed test left open would cover the sidebar; toasts are each test's own.
    document.querySelectorAll('.col-settings-overlay, #toast-container .toast').forEach((node) => node.remove());
    // The overlay's classes at each change, so that its closing state is seen however soon the
    // page removes it afterwards.
    window.overlayClasses = [];
    if (window.overlayWatch) return;
    window.overlayWatch = new MutationObserver((records) => {
      for (const { target } of records) {
        if (target.classList.contains('col-settings-overlay')) window.overlayClasses.push(target.className);
      }
    });
    window.overlayWatch.observe(document.body, { attributes: true, attributeFilter: ['class'], subtree: true });
  });
});

const BLANK = { type: 'none', token: '', user: '', pass: '', key: '', value: '' };
const OVERLAY = '.col-settings-overlay';

function payments(extra = {}) {
  return {
    id: 'pay', name: 'Payments', open: true, baseUrl: '', colAuth: { ...BLANK },
    requests: [request('p1', 'List charges', { url: '/charges' })], ...extra,
  };
}

const other = () => ({ id: 'oth', name: 'Other', open: true, baseUrl: 'https://other.test', colAuth: { ...BLANK }, requests: [] });

async function openSettings(colName) {
  const header = `.col-header:has(.col-name:text-is("${colName}"))`;
  await page.hover(header);
  await page.click(`${header} .col-dots-btn`);
  await page.click('.col-menu-item:has-text("Edit collection")');
  await page.waitForSelector(`${OVERLAY}.visible`);
}

function collectionRecord(colId) {
  return page.evaluate(async (id) => {
    const { store } = await import('/js/store.js');
    return structuredClone(store.state.collections.find((col) => col.id === id) ?? null);
  }, colId);
}

async function answerPrompt(text) {
  await page.waitForSelector('#dialog-overlay.visible');
  await page.fill('#dialog-input', text);
  await page.click('#dialog-confirm');
}

// Waits for the modal to be gone, and checks it was closing when it went: `closing` on,
// `visible` off.
async function expectClosing() {
  await page.waitForSelector(OVERLAY, { state: 'detached' });
  const seen = await page.evaluate(() => window.overlayClasses.splice(0));
  assert.equal(seen.at(-1), 'modal-overlay col-settings-overlay open closing');
}

function authFields() {
  return page.$$eval('#col-auth-fields .col-auth-field', (cells) => cells.map((cell) => {
    const input = cell.querySelector('input');
    return [cell.querySelector('label').textContent, input.type, input.placeholder, input.value];
  }));
}

const toastTexts = async () => (await visibleToasts(page)).map(({ text, classes }) => `${text} (${classes})`);

test('opening: the overlay is open at once and visible two frames later, with the title, sections and the collection\'s values', async () => {
  const named = payments({ name: 'Pay <b>ments</b>', baseUrl: 'https://api.test/v2', colAuth: { ...BLANK, type: 'basic', user: 'ana', pass: 'pw' } });
  await resetWorkspace(page, [named]);
  const frames = await page.evaluate(async () => {
    const { openColSettings } = await import('/js/view/collection-settings.js');
    const { store } = await import('/js/store.js');
    const state = () => {
      const overlay = document.querySelector('.col-settings-overlay');
      return { open: overlay.classList.contains('open'), visible: overlay.classList.contains('visible') };
    };
    openColSettings(store.state.collections[0]);
    const seen = [state()];
    await new Promise((done) => requestAnimationFrame(() => { seen.push(state()); requestAnimationFrame(() => { seen.push(state()); done(); }); }));
    return seen;
  });
  assert.deepEqual(frames, [{ open: true, visible: false }, { open: true, visible: false }, { open: true, visible: true }]);

  const shown = await page.$eval(OVERLAY, (overlay) => {
    const title = overlay.querySelector('.modal-title');
    const baseUrl = overlay.querySelector('#col-base-url');
    return {
      title: title.textContent,
      italic: getComputedStyle(title.querySelector('em')).fontStyle,
      markupInName: title.querySelector('b') !== null,
      close: overlay.querySelector('.modal-close').textContent,
      labels: [...overlay.querySelectorAll('.col-settings-section > label')].map((el) => el.textContent),
      hint: overlay.querySelector('.col-settings-hint').textContent,
      baseUrl: baseUrl.value,
      placeholder: baseUrl.placeholder,
      spellcheck: baseUrl.spellcheck,
      mono: getComputedStyle(baseUrl).fontFamily.includes('JetBrains Mono'),
      options: [...overlay.querySelectorAll('#col-auth-type option')].map((option) => [option.value, option.textContent]),
      type: overlay.querySelector('#col-auth-type').value,
      save: overlay.querySelector('.col-settings-save').textContent,
      // offsetHeight: the box may still be scaling in.
      saveHeight: overlay.querySelector('.col-settings-save').offsetHeight,
    };
  });
  assert.match(shown.placeholder, /^https?:\/\/\S+\/v1$/);
  assert.deepEqual({ ...shown, placeholder: undefined }, {
    title: '⚙ Collection settings — Pay <b>ments</b>', italic: 'italic', markupInName: false, close: '✕',
    labels: ['Base URL prefix', 'Default auth (inherited by requests)'],
    hint: 'Prepended to any request URL that starts with / or is empty. Supports {{variables}}.',
    baseUrl: 'https://api.test/v2', placeholder: undefined, spellcheck: false, mono: true,
    options: [['none', 'No auth'], ['bearer', 'Bearer Token'], ['basic', 'Basic Auth'], ['apikey', 'API Key']],
    type: 'basic', save: 'Save', saveHeight: 38,
  });
  assert.deepEqual(await authFields(), [['Username', 'text', 'username', 'ana'], ['Password', 'password', 'password', 'pw']]);
  await page.keyboard.press('Escape');
  await expectClosing();
});

// Window width and the box's expected width.
const widthCases = [{ window: 1200, box: 680 }, { window: 600, box: 600 * 0.92 }];

test('opening: the box is 680 px wide, at most 92 % of the window; a collection without default auth gets a blank one; an unknown id opens nothing', async () => {
  for (const { window, box } of widthCases) {
    await page.setViewportSize({ width: window, height: 600 });
    await resetWorkspace(page, [payments({ colAuth: undefined })]);
    await openSettings('Payments');
    const width = await page.$eval('.col-settings-box', (el) => el.offsetWidth);
    assert.ok(Math.abs(width - box) < 1, `window ${window}: box ${width}`);
    assert.equal(await page.inputValue('#col-auth-type'), 'none');
    assert.deepEqual((await collectionRecord('pay')).colAuth, BLANK);
    await page.click(`${OVERLAY} .modal-close`);
    await expectClosing();
  }
  await page.evaluate(async () => {
    const { openColSettings } = await import('/js/view/collection-settings.js');
    openColSettings({ id: 'no-such-collection', name: 'Ghost' });
    openColSettings(null);
  });
  assert.equal(await page.locator(OVERLAY).count(), 0);
});

// Each type's fields: label, input type, placeholder, and the member of colAuth it writes.
const fieldCases = [
  { type: 'none', fields: [] },
  { type: 'bearer', fields: [['Token', 'password', 'your-token', 'token']] },
  { type: 'basic', fields: [['Username', 'text', 'username', 'user'], ['Password', 'password', 'password', 'pass']] },
  { type: 'apikey', fields: [['Header name', 'text', 'X-API-Key', 'key'], ['Key value', 'password', 'your-api-key', 'value']] },
];

test('auth: each type draws its fields; every keystroke writes colAuth at once; the values of the other types stay', async () => {
  await resetWorkspace(page, [payments()]);
  await openSettings('Payments');
  const typed = {};
  for (const { type, fields } of fieldCases) {
    await page.selectOption('#col-auth-type', type);
    assert.equal((await collectionRecord('pay')).colAuth.type, type, `${type}: the type is written on change`);
    assert.deepEqual(await authFields(), fields.map(([label, inputType, placeholder]) => [label, inputType, placeholder, '']), type);
    for (const [, , , member] of fields) {
      await page.focus(`#col-auth-${member}`);
      await page.keyboard.type('a');
      assert.equal((await collectionRecord('pay')).colAuth[member], 'a', `${member}: the first keystroke is written`);
      await page.keyboard.type(` ${member}`);
      typed[member] = `a ${member}`;
      assert.equal((await collectionRecord('pay')).colAuth[member], typed[member]);
    }
  }
  assert.deepEqual((await collectionRecord('pay')).colAuth, { type: 'apikey', ...typed });
  // Basic, API Key and Basic again: the user name and password typed before are shown.
  await page.selectOption('#col-auth-type', 'basic');
  assert.deepEqual(await authFields(), [['Username', 'text', 'username', typed.user], ['Password', 'password', 'password', typed.pass]]);
  await page.keyboard.press('Escape');
  await expectClosing();
  assert.deepEqual((await collectionRecord('pay')).colAuth, { type: 'basic', ...typed }, 'auth edits stay after closing without Save');
});

test('new collection: its settings open at once; closing with ✕ leaves no base URL and no default auth, and writes them', async () => {
  await resetWorkspace(page, [payments()], { linked: true });
  await page.click('#new-col-btn');
  await answerPrompt('Billing');
  await page.waitForSelector(`${OVERLAY}.visible`);
  assert.equal(await page.textContent(`${OVERLAY} .modal-title`), '⚙ Collection settings — Billing');
  assert.equal(await page.inputValue('#col-auth-type'), 'none');
  await page.fill('#col-base-url', 'https://typed-but-not-saved.test');
  await page.click(`${OVERLAY} .modal-close`);
  await expectClosing();
  const written = await eventually(async () => {
    const file = JSON.parse(await fakeFile(page, DATA_PATH));
    assert.equal(file.collections.at(-1).name, 'Billing');
    return file.collections.at(-1);
  });
  assert.equal(written.baseUrl, '');
  assert.deepEqual(written.colAuth, BLANK);
  assert.equal(await page.locator('.collection:last-child .col-baseurl-badge').count(), 0);
});

test('Escape without Save: a Bearer token typed stays and reaches the file; the base URL is dropped', async () => {
  await resetWorkspace(page, [payments()], { linked: true });
  await page.click('.req-item[data-req="p1"]');
  await openSettings('Payments');
  await page.fill('#col-base-url', 'https://dropped.test');
  await page.selectOption('#col-auth-type', 'bearer');
  await page.click('#col-auth-token');
  await page.keyboard.type('tok-123');
  await page.keyboard.press('Escape');
  await expectClosing();
  assert.deepEqual(await collectionRecord('pay'), { ...payments(), colAuth: { ...BLANK, type: 'bearer', token: 'tok-123' } });
  await eventually(async () => {
    const file = JSON.parse(await fakeFile(page, DATA_PATH));
    assert.deepEqual(file.collections[0].colAuth, { ...BLANK, type: 'bearer', token: 'tok-123' });
    assert.equal(file.collections[0].baseUrl, '');
  });
});

// Ways to close without Save, after typing in the base URL field: the modal closes and the base
// URL is not stored.
const closeCases = [
  { name: 'Escape right after typing in the base URL field', close: () => page.keyboard.press('Escape') },
  {
    name: 'Escape after other keys in the base URL field',
    close: async () => {
      for (const key of ['ArrowLeft', 'Home', 'Delete', 'End', 'Backspace', 'Shift+ArrowLeft', 'Control+a', 'x']) await page.keyboard.press(key);
      await page.keyboard.press('Escape');
    },
  },
  {
    name: 'Escape with the focus on the select',
    close: async () => {
      await page.focus('#col-auth-type');
      await page.keyboard.press('Escape');
    },
  },
  { name: '✕', close: () => page.click(`${OVERLAY} .modal-close`) },
  { name: 'a click on the backdrop', close: () => page.mouse.click(30, 700) },
];

test('closing: Escape at any time, ✕ and the backdrop close the modal and drop the base URL typed', async () => {
  for (const { name, close } of closeCases) {
    await resetWorkspace(page, [payments({ baseUrl: 'https://kept.test' })]);
    await openSettings('Payments');
    await page.click('#col-base-url');
    await page.keyboard.type('/typed');
    await close();
    await expectClosing().catch((error) => { error.message = `${name}: ${error.message}`; throw error; });
    assert.equal((await collectionRecord('pay')).baseUrl, 'https://kept.test', name);
  }
});

test('closing: clicks inside the box, and a drag from a field released on the backdrop, leave it open', async () => {
  await resetWorkspace(page, [payments()]);
  await openSettings('Payments');
  await page.click(`${OVERLAY} .modal-title`);
  await page.click('.col-settings-hint');
  const field = await page.$eval('#col-base-url', (el) => el.getBoundingClientRect().toJSON());
  await page.mouse.move(field.x + 20, field.y + field.height / 2);
  await page.mouse.down();
  await page.mouse.move(30, 700);
  await page.mouse.up();
  assert.equal(await page.$eval(OVERLAY, (el) => el.className), 'modal-overlay col-settings-overlay open visible');
  await page.keyboard.press('Escape');
  await expectClosing();
});

test('Save: the base URL trimmed, the sidebar badge follows, a toast, closed, and written; a cleared base URL removes the badge', async () => {
  await resetWorkspace(page, [payments(), other()], { linked: true });
  const badge = '.collection[data-col="pay"] .col-baseurl-badge';
  const saves = [
    { typed: '   https://api.pay.test/v1  ', stored: 'https://api.pay.test/v1' },
    { typed: '   ', stored: '' },
  ];
  for (const { typed, stored } of saves) {
    await openSettings('Payments');
    await page.fill('#col-base-url', typed);
    await page.selectOption('#col-auth-type', 'apikey');
    await page.click('#col-settings-save');
    await expectClosing();
    assert.equal((await collectionRecord('pay')).baseUrl, stored);
    assert.ok((await toastTexts()).includes('Collection settings saved (toast toast-success)'));
    if (stored) {
      assert.equal(await page.textContent(badge), stored);
      assert.equal(await page.getAttribute(badge, 'title'), stored);
    } else {
      assert.equal(await page.locator(badge).count(), 0);
    }
    assert.equal(await page.textContent('.collection[data-col="oth"] .col-baseurl-badge'), 'https://other.test');
    await eventually(async () => {
      const file = JSON.parse(await fakeFile(page, DATA_PATH));
      assert.deepEqual({ baseUrl: file.collections[0].baseUrl, type: file.collections[0].colAuth.type }, { baseUrl: stored, type: 'apikey' });
    });
  }
});

test('the collection gone while open: typing changes nothing, Save says "Collection no longer exists" and closes', async () => {
  await resetWorkspace(page, [payments(), other()]);
  await openSettings('Payments');
  await page.selectOption('#col-auth-type', 'bearer');
  await page.evaluate(async () => (await import('/js/actions/collections.js')).removeCollection('pay'));
  await page.fill('#col-auth-token', 'nowhere');
  await page.selectOption('#col-auth-type', 'basic');
  await page.fill('#col-auth-user', 'nobody');
  await page.fill('#col-base-url', 'https://nowhere.test');
  await page.click('#col-settings-save');
  await expectClosing();
  assert.ok((await toastTexts()).includes('Collection no longer exists (toast toast-error)'));
  assert.ok(!(await toastTexts()).some((text) => text.startsWith('Collection settings saved')));
  assert.deepEqual(await page.evaluate(async () => (await import('/js/store.js')).store.state.collections.map((col) => col.id)), ['oth']);
  assert.deepEqual(await collectionRecord('oth'), other());
});

test('the collection record replaced while open (a commit): edits and Save reach the record now in the workspace', async () => {
  await resetWorkspace(page, [payments()]);
  await openSettings('Payments');
  await page.evaluate(async () => {
    const { store } = await import('/js/store.js');
    store.state.collections[0] = structuredClone(store.state.collections[0]);
  });
  await page.selectOption('#col-auth-type', 'basic');
  await page.fill('#col-auth-user', 'ana');
  await page.fill('#col-base-url', ' /api ');
  await page.click('#col-settings-save');
  await expectClosing();
  const col = await collectionRecord('pay');
  assert.deepEqual({ baseUrl: col.baseUrl, colAuth: col.colAuth }, { baseUrl: '/api', colAuth: { ...BLANK, type: 'basic', user: 'ana' } });
});
