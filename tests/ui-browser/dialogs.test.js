import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness, openApp, callInPage, resultOf, eventually, visibleToasts } from '../../support/page/app.js';

const DIALOGS = '/js/view/widgets/dialogs.js';
const TOASTS = '/js/view/widgets/toasts.js';

// One page for the dialog tests: each test leaves the dialog closed.
let harness;
let app;
before(async () => {
  harness = await startHarness();
  app = await openApp(harness);
});
after(async () => {
  await app?.context.close();
  await harness?.close();
});

async function settled(key) {
  return eventually(async () => {
    const result = await resultOf(app.page, key);
    assert.equal(result?.settled, true, `${key} has not resolved`);
    assert.equal(await app.page.isVisible('#dialog-overlay'), false, 'the dialog is gone when the promise resolves');
    return result.value;
  });
}

async function openDialog(exportName, args, key = exportName) {
  await callInPage(app.page, DIALOGS, exportName, args, key);
  await app.page.waitForSelector('#dialog-overlay.visible');
}

// Prompt answers: what is typed, how it is given, and what the promise yields.
const promptCases = [
  { name: 'a word between spaces resolves to the word', type: '  word  ', act: (page) => page.click('#dialog-confirm'), value: 'word' },
  { name: 'Enter confirms', type: 'via enter', act: (page) => page.press('#dialog-input', 'Enter'), value: 'via enter' },
  { name: 'Escape cancels', type: 'ignored', act: (page) => page.press('#dialog-input', 'Escape'), value: null },
  { name: 'Cancel cancels', type: 'ignored', act: (page) => page.click('#dialog-cancel'), value: null },
  { name: 'a click on the dimmed backdrop cancels', type: 'ignored', act: (page) => page.mouse.click(20, 20), value: null },
];

for (const { name, type, act, value } of promptCases) {
  test(`prompt: ${name}`, async () => {
    await openDialog('dlgPrompt', ['New collection', '', 'Enter a name for the collection'], name);
    await app.page.fill('#dialog-input', type);
    await act(app.page);
    assert.equal(await settled(name), value);
  });
}

test('prompt: a dialog opened while the previous one is still closing stays open and answers', async () => {
  await openDialog('dlgPrompt', ['First'], 'first');
  await app.page.click('#dialog-cancel');
  await callInPage(app.page, DIALOGS, 'dlgPrompt', ['Second'], 'second');
  // A timer set now runs after the first dialog's closing timer, however slow the machine is.
  await app.page.evaluate(() => new Promise((done) => setTimeout(done, 250)));
  await eventually(async () => assert.equal(await app.page.isVisible('#dialog-overlay.visible'), true, 'the first closing hides nothing'));
  assert.equal(await app.page.textContent('#dialog-title'), 'Second');
  assert.deepEqual(await resultOf(app.page, 'first'), { settled: true, value: null });
  await app.page.fill('#dialog-input', 'answer');
  await app.page.click('#dialog-confirm');
  assert.equal(await settled('second'), 'answer');
});

test('prompt: shows its texts, focuses the field and selects the initial text', async () => {
  await openDialog('dlgPrompt', ['Rename collection', 'Old name'], 'focus');
  const view = await eventually(async () => {
    const state = await app.page.evaluate(() => {
      const field = document.querySelector('#dialog-input');
      return {
        focused: document.activeElement === field,
        selected: field.value.slice(field.selectionStart, field.selectionEnd),
        title: document.querySelector('#dialog-title').textContent,
        msgShown: getComputedStyle(document.querySelector('#dialog-msg')).display !== 'none',
        confirm: document.querySelector('#dialog-confirm').textContent,
      };
    });
    assert.equal(state.focused, true);
    return state;
  });
  assert.deepEqual(view, { focused: true, selected: 'Old name', title: 'Rename collection', msgShown: false, confirm: 'OK' });
  await app.page.click('#dialog-cancel');
  await settled('focus');
});

test('prompt: a blank answer is refused with a red border until the next prompt opens', async () => {
  await openDialog('dlgPrompt', ['New request', '', 'Enter a name for the request'], 'blank');
  await app.page.fill('#dialog-input', '   ');
  await app.page.click('#dialog-confirm');
  await app.page.press('#dialog-input', 'Enter');
  await app.page.waitForTimeout(300);
  const refused = await app.page.evaluate(() => {
    const field = document.querySelector('#dialog-input');
    const red = getComputedStyle(document.body).getPropertyValue('--red').trim();
    const probe = document.createElement('i');
    probe.style.color = red;
    document.body.append(probe);
    const redRgb = getComputedStyle(probe).color;
    probe.remove();
    return { open: getComputedStyle(document.querySelector('#dialog-overlay')).display !== 'none', focused: document.activeElement === field, border: getComputedStyle(field).borderTopColor, redRgb };
  });
  assert.equal(refused.open, true);
  assert.equal(refused.focused, true);
  assert.equal(refused.border, refused.redRgb);
  assert.equal((await resultOf(app.page, 'blank')).settled, false);

  await app.page.press('#dialog-input', 'Escape');
  assert.equal(await settled('blank'), null);
  await openDialog('dlgPrompt', ['Again'], 'again');
  assert.notEqual(await app.page.$eval('#dialog-input', (field) => getComputedStyle(field).borderTopColor), refused.redRgb);
  await app.page.click('#dialog-cancel');
  await settled('again');
});

test('dialog: a click on the title or message, or a drag from it to the backdrop, keeps it open; Escape does nothing in a confirm', async () => {
  await openDialog('dlgConfirm', ['Delete request', 'Delete this request? This cannot be undone.', true], 'stay');
  await app.page.click('#dialog-title');
  await app.page.click('#dialog-msg');
  await app.page.keyboard.press('Escape');
  // A selection dragged from the message out onto the backdrop is no click on the backdrop.
  const message = await app.page.locator('#dialog-msg').boundingBox();
  await app.page.mouse.move(message.x + 4, message.y + 6);
  await app.page.mouse.down();
  await app.page.mouse.move(20, 20, { steps: 3 });
  await app.page.mouse.up();
  await app.page.waitForTimeout(300);
  assert.equal(await app.page.isVisible('#dialog-overlay'), true);
  await app.page.click('#dialog-confirm');
  assert.equal(await settled('stay'), true);
});

// Confirm variants: label and colour of the confirm button.
const confirmCases = [
  { danger: false, label: 'Confirm', token: '--accent' },
  { danger: true, label: 'Delete', token: '--red' },
];

for (const { danger, label, token } of confirmCases) {
  test(`confirm${danger ? ' (danger)' : ''}: "${label}" on ${token}, white text`, async () => {
    const key = `confirm-${danger}`;
    await openDialog('dlgConfirm', ['Delete environment', 'Delete "Local"? This cannot be undone.', danger], key);
    const look = await app.page.evaluate((wanted) => {
      const button = document.querySelector('#dialog-confirm');
      const probe = document.createElement('i');
      probe.style.color = getComputedStyle(document.body).getPropertyValue(wanted);
      document.body.append(probe);
      const expected = getComputedStyle(probe).color;
      probe.remove();
      return { label: button.textContent, background: getComputedStyle(button).backgroundColor, expected, color: getComputedStyle(button).color };
    }, token);
    assert.equal(look.label, label);
    assert.equal(look.background, look.expected);
    assert.equal(look.color, 'rgb(255, 255, 255)');
    await app.page.click('#dialog-confirm');
    assert.equal(await settled(key), true);
  });
}

for (const button of ['#dialog-confirm', '#dialog-cancel']) {
  test(`alert resolves with no value when closed by ${button}`, async () => {
    await openDialog('dlgAlert', ['Could not read file', 'stream did not contain valid UTF-8'], button);
    assert.equal(await app.page.isVisible('#dialog-input'), false);
    await app.page.click(button);
    assert.equal(await settled(button), undefined);
  });
}

test('dialog texts enter as text, never as markup', async () => {
  await openDialog('showDialog', [{ title: '<b>bold</b>', msg: '<img src=x onerror=alert(1)>', input: true, inputVal: '<i>' }], 'markup');
  const shown = await app.page.evaluate(() => ({
    title: document.querySelector('#dialog-title').innerHTML,
    msg: document.querySelector('#dialog-msg').textContent,
    elements: document.querySelectorAll('#dialog-box b, #dialog-box img').length,
    value: document.querySelector('#dialog-input').value,
  }));
  assert.deepEqual(shown, { title: '&lt;b&gt;bold&lt;/b&gt;', msg: '<img src=x onerror=alert(1)>', elements: 0, value: '<i>' });
  await app.page.click('#dialog-cancel');
  await settled('markup');
});

test('modal overlays: open shows, visible follows a frame later, close clears both after 220 ms', async () => {
  const { page } = app;
  await page.evaluate(async () => (await import('/js/view/widgets/dialogs.js')).openModal(document.querySelector('#env-modal')));
  await page.waitForSelector('#env-modal.open.visible');
  // Read in the same task as the close, so a busy machine cannot let the 220 ms pass first.
  const closing = await page.evaluate(async () => {
    const modal = document.querySelector('#env-modal');
    (await import('/js/view/widgets/dialogs.js')).closeModal(modal);
    return [...modal.classList];
  });
  assert.deepEqual(closing, ['modal-overlay', 'open', 'closing']);
  await eventually(async () => assert.deepEqual(await page.$eval('#env-modal', (el) => [...el.classList]), ['modal-overlay']));
  assert.equal(await page.isVisible('#env-modal'), false);
});

test('toasts: icon and colour class per type; text with angle brackets shown as text', async () => {
  const toastApp = await openApp(harness);
  try {
    const cases = [['Saved', undefined], ['Export failed: <disk>', 'error'], ['Copied to clipboard', 'info'], ['Console is empty', 'warn'], ['odd', 'other']];
    for (const [message, type] of cases) {
      await toastApp.page.evaluate(async ([msg, kind]) => (await import('/js/view/widgets/toasts.js')).showToast(msg, kind), [message, type]);
    }
    const toasts = await visibleToasts(toastApp.page);
    assert.deepEqual(toasts.map((t) => [t.text, t.icon, t.classes]), [
      ['Saved', '✓', 'toast toast-success'],
      ['Export failed: <disk>', '✕', 'toast toast-error'],
      ['Copied to clipboard', 'ℹ', 'toast toast-info'],
      ['Console is empty', '⚠', 'toast toast-warn'],
      ['odd', '✓', 'toast toast-other'],
    ]);
    // Layout offsets, not client boxes: the entry animation moves the boxes while it runs.
    const layout = await toastApp.page.$$eval('#toast-container .toast', (elements) => elements.map((el) => ({
      top: el.offsetTop, bottom: el.offsetTop + el.offsetHeight, pointer: getComputedStyle(el).pointerEvents,
    })));
    for (let i = 1; i < layout.length; i += 1) {
      assert.equal(layout[i].top, layout[i - 1].bottom + 8, 'stacked downwards in order of creation, 8 px apart');
    }
    assert.ok(layout.every((box) => box.pointer === 'none'));
  } finally {
    await toastApp.context.close();
  }
});

// Toast lifetimes: when the leaving class appears and when the element is gone.
const lifetimeCases = [
  { duration: 1600, leaves: 1350, gone: 1600 },
  { duration: 300, leaves: 300, gone: 550 },
  { duration: 2200, leaves: 1950, gone: 2200 },
];

test('toasts: lifetimes', async () => {
  const clocked = await openApp(harness, {}, { clock: true });
  const { page } = clocked;
  try {
    for (const { duration, leaves, gone } of lifetimeCases) {
      await page.evaluate(async (ms) => (await import('/js/view/widgets/toasts.js')).showToast(`lives ${ms}`, 'success', ms), duration);
      await page.clock.runFor(leaves - 1);
      assert.deepEqual((await visibleToasts(page)).map((t) => t.dismissing), [false], `${duration}: still showing`);
      await page.clock.runFor(1);
      assert.deepEqual((await visibleToasts(page)).map((t) => t.dismissing), [true], `${duration}: leaving`);
      await page.clock.runFor(gone - leaves - 1);
      assert.equal((await visibleToasts(page)).length, 1, `${duration}: not yet gone`);
      await page.clock.runFor(1);
      assert.equal((await visibleToasts(page)).length, 0, `${duration}: gone`);
    }
  } finally {
    await clocked.context.close();
  }
});
