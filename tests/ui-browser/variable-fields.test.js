import { test } from 'node:test';
import assert from 'node:assert/strict';
import { eventually, hostCalls } from '../../support/page/app.js';
import { shareOneApp } from './support/shared-app.js';
import { resetWorkspace, request } from '../../support/page/workspace.js';

// One page for the whole file; each test starts from a workspace of its own.
let page;
shareOneApp({}, {}, (app) => {
  page = app.page;
});

const STAGE = { id: 'stage', name: 'Stage', vars: [{ k: 'host', v: 'https://stage.test' }, { k: 'token', v: 's3cret-t0ken' }, { k: 'page', v: '2' }] };
const EMPTY = { id: 'empty', name: 'Empty', vars: [] };

async function openRequest(req, { baseUrl = '' } = {}) {
  await resetWorkspace(page, [{ id: 'c', name: 'Work', open: true, baseUrl, requests: [req] }]);
  await page.evaluate(async (environments) => {
    const { store } = await import('/js/store.js');
    const { replaceWorkspace } = await import('/js/actions/datafile.js');
    replaceWorkspace({ ...store.state, environments, activeEnvId: 'stage' });
  }, [STAGE, EMPTY]);
  await page.click(`.req-item[data-req="${req.id}"]`);
}

const editorTab = (id) => page.click(`#tabs-row .tab[data-tab="${id}"]`);

// The marks of a field: [name, resolved] in order.
function marks(fieldSelector) {
  return page.$eval(fieldSelector, (input) => [...input.parentElement.querySelectorAll('.var-layer .var-token')]
    .map((mark) => [mark.dataset.var, mark.classList.contains('var-known')]));
}

// Fields drawn before they are in the page mark their tokens at the next frame.
function marksShown(fieldSelector, expected) {
  return eventually(async () => assert.deepEqual(await marks(fieldSelector), expected));
}

// The hint shown when the pointer rests on the token of that name in the field.
async function hintOver(fieldSelector, name) {
  const box = await page.$eval(fieldSelector, (input, wanted) => {
    const rect = input.parentElement.querySelector(`.var-layer .var-token[data-var="${wanted}"]`).getBoundingClientRect();
    return { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 };
  }, name);
  await page.mouse.move(box.x, box.y);
  await page.waitForSelector(`.var-hint-float[data-var="${name}"]`);
  const lines = await page.$$eval('.var-hint-float .var-hint > div', (nodes) => nodes.map((node) => node.textContent));
  await page.mouse.move(1, 1);
  await page.waitForSelector('.var-hint-float', { state: 'detached' });
  return lines;
}

test('the URL field marks each token over its own text: green when defined, red when not, the value on hover', async () => {
  await openRequest(request('u', 'U', { url: '{{host}}/users?page={{page}}&q={{missing}}' }));
  assert.deepEqual(await marks('#url-input'), [['host', true], ['page', true], ['missing', false]]);
  // Each mark covers exactly the token's text in the field.
  const placed = await page.$eval('#url-input', (input) => {
    const measure = document.createElement('span');
    const style = getComputedStyle(input);
    const { fontFamily, fontSize, fontWeight, letterSpacing } = style;
    Object.assign(measure.style, { fontFamily, fontSize, fontWeight, letterSpacing, whiteSpace: 'pre', position: 'absolute' });
    document.body.append(measure);
    const widthOf = (text) => {
      measure.textContent = text;
      return measure.getBoundingClientRect().width;
    };
    const mark = input.parentElement.querySelector('.var-token[data-var="page"]').getBoundingClientRect();
    const field = input.getBoundingClientRect();
    const textStart = field.left + parseFloat(style.borderLeftWidth) + parseFloat(style.paddingLeft);
    const result = { left: mark.left - textStart, expectedLeft: widthOf('{{host}}/users?page='), width: mark.width, expectedWidth: widthOf('{{page}}') };
    measure.remove();
    return result;
  });
  assert.ok(Math.abs(placed.left - placed.expectedLeft) < 1.5, JSON.stringify(placed));
  assert.ok(Math.abs(placed.width - placed.expectedWidth) < 1.5, JSON.stringify(placed));

  assert.deepEqual(await hintOver('#url-input', 'host'), ['host', 'https://stage.test', 'From the environment “Stage”']);
  assert.deepEqual(await hintOver('#url-input', 'missing'), ['missing', 'Not defined in the environment “Stage”']);

  // Another environment: the same tokens, looked up again.
  await page.evaluate(async () => (await import('/js/actions/environments.js')).activateEnvironment('empty'));
  assert.deepEqual(await marks('#url-input'), [['host', false], ['page', false], ['missing', false]]);
});

test('a token holding a credential shows the mask on hover, as the log shows it', async () => {
  await openRequest(request('s', 'S', { url: '{{host}}/me?t={{token}}', auth: { type: 'bearer', token: '{{token}}' } }));
  assert.deepEqual(await hintOver('#url-input', 'token'), ['token', '********', 'From the environment “Stage”']);
  assert.deepEqual(await hintOver('#url-input', 'host'), ['host', 'https://stage.test', 'From the environment “Stage”']);
});

test('typing {{ in the URL field offers the names, filtered as typed; Enter takes one and sends nothing', async () => {
  await openRequest(request('c', 'C', { url: '' }));
  await page.click('#url-input');
  await page.keyboard.type('{{');
  await page.waitForSelector('.hdr-ac');
  assert.deepEqual(await page.$$eval('.hdr-ac-key', (keys) => keys.map((key) => key.textContent)), ['host', 'token', 'page']);
  await page.keyboard.type('pa');
  assert.deepEqual(await page.$$eval('.hdr-ac-key', (keys) => keys.map((key) => key.textContent)), ['page']);
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  assert.equal(await page.inputValue('#url-input'), '{{page}}');
  assert.equal(await page.$('.hdr-ac'), null);
  assert.equal(await page.evaluate(async () => (await import('/js/store.js')).store.current.url), '{{page}}', 'the completion is an edit like a key');
  assert.deepEqual(await marks('#url-input'), [['page', true]]);
  assert.equal((await hostCalls(page, 'send_request')).length, 0, 'Enter chose the name; it sent nothing');
  // Closing braces already there are not doubled.
  await page.fill('#url-input', 'a/{{}}/b');
  await page.evaluate(() => document.querySelector('#url-input').setSelectionRange(4, 4));
  await page.keyboard.type('ho');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  assert.equal(await page.inputValue('#url-input'), 'a/{{host}}/b');
  await page.keyboard.press('Enter');
  await eventually(async () => assert.equal((await hostCalls(page, 'send_request')).length, 1, 'Enter with no list sends'));
});

test('params, headers, form rows, auth fields and the base URL mark their tokens too', async () => {
  await openRequest(request('k', 'K', {
    method: 'POST', url: 'https://a.test/?p={{page}}', bodyType: 'form',
    headers: [{ k: 'X-Trace', v: '{{nope}}', enabled: true }],
    formData: [{ k: '{{host}}', v: 'x', enabled: true }],
    auth: { type: 'basic', user: '{{token}}', pass: 'pw' },
  }), { baseUrl: '{{host}}/v1' });
  await editorTab('params');
  await marksShown('#tab-content .kv-row .kv-value', [['page', true]]);
  await editorTab('headers');
  await marksShown('#tab-content .kv-row .kv-value', [['nope', false]]);
  await editorTab('body');
  await marksShown('#tab-content .kv-row .kv-key', [['host', true]]);
  await editorTab('auth');
  await marksShown('.auth-detail-panel input.auth-input', [['token', true]]);
  assert.deepEqual(await hintOver('.auth-detail-panel input.auth-input', 'token'), ['token', '********', 'From the environment “Stage”']);

  // A parameter row typed into: the URL's marks follow it.
  await editorTab('params');
  await page.fill('#tab-content .kv-row .kv-value', '{{host}}');
  await marksShown('#url-input', [['host', true]]);

  await page.evaluate(async () => {
    const { store } = await import('/js/store.js');
    (await import('/js/view/collection-settings.js')).openColSettings(store.state.collections[0]);
  });
  await page.waitForSelector('#col-base-url');
  await marksShown('#col-base-url', [['host', true]]);
});
