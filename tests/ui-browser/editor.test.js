import { test } from 'node:test';
import assert from 'node:assert/strict';
import { eventually, fakeFile, visibleToasts } from '../../support/page/app.js';
import { shareOneApp } from './support/shared-app.js';
import { resetWorkspace, request, DATA_PATH } from '../../support/page/workspace.js';

// One page for the whole file; each test starts from a workspace of its own.
let page;
shareOneApp({}, {}, (app) => {
  page = app.page;
});

async function openOne(req) {
  await resetWorkspace(page, [{ id: 'c', name: 'Work', open: true, requests: [req] }]);
  await page.click('.req-item');
}

const editorTab = (id) => page.click(`#tabs-row .tab[data-tab="${id}"]`);

// The text of the body's code editor.
async function bodyEditorText() {
  await page.waitForSelector('.code-editor .cm-content');
  return page.evaluate(async () => {
    const { EditorView } = await import('/js/vendor/codemirror.js');
    return EditorView.findFromDOM(document.querySelector('.code-editor')).state.doc.toString();
  });
}

function paramRows() {
  return page.$$eval('#tab-content .kv-block .kv-row', (rows) => rows.map((row) => {
    const on = row.querySelector('.kv-check').checked ? '' : ' (off)';
    return `${row.querySelector('.kv-key').value}=${row.querySelector('.kv-value').value}${on}`;
  }));
}

async function badges() {
  return page.evaluate(() => ['#cnt-params', '#cnt-headers'].map((id) => {
    const el = document.querySelector(id);
    return getComputedStyle(el).display === 'none' ? null : el.textContent;
  }));
}

function workingCopy() {
  return page.evaluate(async () => structuredClone((await import('/js/store.js')).store.current));
}

// The request with that id in a workspace, or undefined.
function getReqById(workspace, id) {
  return workspace.collections?.flatMap((col) => col.requests).find((req) => req.id === id);
}

function storedRequest(id) {
  return page.evaluate(async (reqId) => {
    const { store } = await import('/js/store.js');
    const { getReqById } = await import('/js/core/model.js');
    return structuredClone(getReqById(store.state, reqId));
  }, id);
}

test('name: typing commits the trimmed name and shows it on the pill and in the sidebar; leaving the field says so', async () => {
  await openOne(request('n1', 'Old name'));
  await page.fill('#req-name-input', '  New <name>  ');
  assert.equal((await workingCopy()).name, 'New <name>');
  assert.equal(await page.textContent('.req-tab-name'), 'New <name>', 'the pill follows the typing');
  assert.equal((await storedRequest('n1')).name, 'New <name>', 'typing commits');
  assert.equal(await page.inputValue('#req-name-input'), '  New <name>  ', 'the field keeps what was typed');
  await page.click('#tab-content');
  assert.equal(await page.inputValue('#req-name-input'), 'New <name>');
  assert.equal(await page.textContent('.req-tab-name'), 'New <name>');
  assert.equal(await page.textContent('.req-item .req-name'), 'New <name>');
  assert.equal((await storedRequest('n1')).name, 'New <name>');
  await eventually(async () => assert.ok((await visibleToasts(page)).some((toast) => toast.text === 'Request renamed')));
});

// What is typed, the key that ends the edit, and the name kept.
const nameKeyCases = [
  { typed: 'Typed then abandoned', key: 'Escape', name: 'Kept' },
  { typed: '   ', key: 'Enter', name: 'Untitled request' },
  { typed: 'By Enter', key: 'Enter', name: 'By Enter' },
];

test('name: Escape restores the name the field had on focus; Enter commits; blank becomes "Untitled request"', async () => {
  for (const { typed, key, name } of nameKeyCases) {
    await openOne(request('n2', 'Kept'));
    await page.fill('#req-name-input', typed);
    await page.press('#req-name-input', key);
    assert.equal(await page.evaluate(() => document.activeElement.id), '', `${key} leaves the field`);
    assert.equal(await page.inputValue('#req-name-input'), name, typed);
    assert.equal((await storedRequest('n2')).name, name, typed);
    assert.equal(await page.textContent('.req-tab-name'), name, typed);
  }
});

test('method: a change is committed at once and shows on the pill and in the sidebar', async () => {
  await openOne(request('m1', 'Method'));
  await page.selectOption('#method-select', 'PATCH');
  assert.equal((await workingCopy()).method, 'PATCH');
  assert.equal((await storedRequest('m1')).method, 'PATCH');
  assert.deepEqual(await page.$eval('.req-tab-badge', (el) => [el.textContent, el.className]), ['PATCH', 'badge req-tab-badge badge-PATCH']);
  assert.deepEqual(await page.$eval('.req-item .badge', (el) => [el.textContent, el.className]), ['PATCH', 'badge badge-PATCH']);
});

test('method: one outside the seven is kept through commits and shown on a plain badge', async () => {
  await openOne(request('m2', 'Trace', { method: 'TRACE' }));
  await editorTab('headers');
  assert.equal((await storedRequest('m2')).method, 'TRACE');
  const badge = await page.$eval('.req-item .badge', (el) => [el.textContent, getComputedStyle(el).backgroundColor]);
  assert.deepEqual(badge, ['TRACE', 'rgba(255, 255, 255, 0.03)']);
});

function methodBox() {
  return page.$eval('#method-select', (select) => ({
    shown: select.selectedOptions[0]?.textContent ?? '',
    options: [...select.options].map((option) => option.textContent),
  }));
}

const SEVEN = ['GET', 'POST', 'PUT', 'DELETE', 'PATCH', 'HEAD', 'OPTIONS'];

test('method: an imported method outside the seven is shown as an option of its own, which goes with it', async () => {
  for (const method of ['PROPFIND', 'PURGE']) {
    await openOne(request('m3', 'Imported', { method }));
    assert.deepEqual(await methodBox(), { shown: method, options: [...SEVEN, method, 'Custom…'] });
  }
  await page.selectOption('#method-select', 'DELETE');
  assert.deepEqual(await methodBox(), { shown: 'DELETE', options: [...SEVEN, 'Custom…'] });
  assert.equal((await storedRequest('m3')).method, 'DELETE');
});

test('method: "Custom…" asks for a name, in capitals as typed, refuses what is no HTTP token, and cancelling keeps the method', async () => {
  await openOne(request('m4', 'Custom', { method: 'POST' }));
  await page.selectOption('#method-select', { label: 'Custom…' });
  await page.waitForSelector('#dialog-overlay.visible');
  assert.equal(await page.textContent('#dialog-title'), 'Custom method');
  // The prompt focuses and selects its field a moment after it shows; keys before that are lost.
  await page.waitForFunction(() => document.activeElement?.id === 'dialog-input');
  await page.keyboard.type('bad method');
  assert.equal(await page.inputValue('#dialog-input'), 'BAD METHOD');
  assert.equal(await page.getAttribute('#dialog-input', 'class'), 'invalid');
  await page.keyboard.press('Enter');
  assert.equal(await page.isVisible('#dialog-overlay.visible'), true, 'a name with a space is refused');
  await page.fill('#dialog-input', '');
  await page.keyboard.type('m-search');
  assert.equal(await page.getAttribute('#dialog-input', 'class'), '');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#dialog-overlay', { state: 'hidden' });
  assert.deepEqual(await methodBox(), { shown: 'M-SEARCH', options: [...SEVEN, 'M-SEARCH', 'Custom…'] });
  assert.equal((await storedRequest('m4')).method, 'M-SEARCH');
  assert.deepEqual(await page.$eval('.req-tab-badge', (el) => [el.textContent, el.className]), ['M-SEARCH', 'badge req-tab-badge badge-M-SEARCH']);

  await page.selectOption('#method-select', { label: 'Custom…' });
  await page.waitForSelector('#dialog-overlay.visible');
  assert.equal(await page.inputValue('#dialog-input'), 'M-SEARCH', 'the own method is offered for editing');
  await page.keyboard.press('Escape');
  await page.waitForSelector('#dialog-overlay', { state: 'hidden' });
  assert.deepEqual(await methodBox(), { shown: 'M-SEARCH', options: [...SEVEN, 'M-SEARCH', 'Custom…'] });
  assert.equal((await workingCopy()).method, 'M-SEARCH');
});

test('URL to rows: every keystroke rebuilds enabled rows in query order and the badge counts them', async () => {
  await openOne(request('u1', 'Query', { url: '' }));
  await page.click('#url-input');
  await page.keyboard.type('/x?a=1&b=two%20words&a=3');
  assert.deepEqual(await paramRows(), ['a=1', 'b=two words', 'a=3']);
  assert.deepEqual(await badges(), ['3', null]);
  assert.deepEqual((await workingCopy()).params, [
    { k: 'a', v: '1', enabled: true }, { k: 'b', v: 'two words', enabled: true }, { k: 'a', v: '3', enabled: true },
  ]);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'url-input', 'the focus stays in the URL field');
  // The rows drawn while typing edit the rebuilt list, not the one they were first drawn for.
  await page.fill('.kv-row >> nth=1 >> .kv-value', 'b2');
  await page.uncheck('.kv-row >> nth=2 >> .kv-check');
  assert.equal(await page.inputValue('#url-input'), '/x?a=1&b=b2');
  assert.deepEqual((await workingCopy()).params.map(({ v, enabled }) => `${v}${enabled ? '' : ' (off)'}`), ['1', 'b2', '3 (off)']);
});

test('rows to URL: an edit writes the query encoded; a row of spaces counts but is not written; "+ Add row" changes nothing', async () => {
  await openOne(request('u2', 'Rows', { url: '/search?q=a+b#top' }));
  assert.deepEqual(await paramRows(), ['q=a b']);
  await page.fill('.kv-row >> nth=0 >> .kv-key', 'q');
  assert.equal(await page.inputValue('#url-input'), '/search?q=a%20b');
  await page.click('.kv-add');
  assert.equal(await page.inputValue('#url-input'), '/search?q=a%20b');
  assert.deepEqual(await badges(), ['1', null]);
  await page.fill('.kv-row >> nth=1 >> .kv-key', '   ');
  await page.fill('.kv-row >> nth=1 >> .kv-value', 'x');
  assert.deepEqual(await badges(), ['2', null]);
  assert.equal(await page.inputValue('#url-input'), '/search?q=a%20b');
  await page.fill('.kv-row >> nth=1 >> .kv-key', 'a&b');
  await page.fill('.kv-row >> nth=1 >> .kv-value', 'c=d {{tok}}');
  assert.equal(await page.inputValue('#url-input'), '/search?q=a%20b&a%26b=c%3Dd%20{{tok}}');
  assert.equal((await workingCopy()).url, '/search?q=a%20b&a%26b=c%3Dd%20{{tok}}');
});

test('unticking a parameter row takes its pair out of the URL until ticked again; typing in the URL then drops it', async () => {
  await openOne(request('u3', 'Ticks', { url: '/x?a=1&b=2&c=3' }));
  await page.uncheck('.kv-row >> nth=1 >> .kv-check');
  assert.equal(await page.inputValue('#url-input'), '/x?a=1&c=3');
  assert.deepEqual(await badges(), ['2', null]);
  assert.equal(await page.locator('.kv-row-disabled').count(), 1);
  await page.check('.kv-row >> nth=1 >> .kv-check');
  assert.equal(await page.inputValue('#url-input'), '/x?a=1&b=2&c=3');
  await page.uncheck('.kv-row >> nth=1 >> .kv-check');
  await page.click('#url-input');
  await page.keyboard.press('End');
  await page.keyboard.type('4');
  assert.deepEqual(await paramRows(), ['a=1', 'c=34']);
  for (const _ of ['a', 'c']) await page.click('.kv-row >> nth=0 >> .kv-del');
  assert.equal(await page.inputValue('#url-input'), '/x');
  assert.deepEqual(await badges(), [null, null]);
});

test('a stored request shows its stored rows, disabled ones included, whatever its URL holds', async () => {
  await openOne(request('u4', 'Stored', { url: '/x?z=9', params: [{ k: 'a', v: '1', enabled: false }, { k: 'b', v: '2' }] }));
  assert.deepEqual(await paramRows(), ['a=1 (off)', 'b=2']);
  assert.deepEqual(await badges(), ['1', null]);
});

test('path variables: the URL decides the rows, values follow their names, the section goes with the last one', async () => {
  await openOne(request('p1', 'Path', { url: '' }));
  await page.fill('#url-input', '/users/:id/posts/:postId?sort=:id');
  assert.deepEqual(await page.$$eval('.path-var-name', (els) => els.map((el) => el.textContent)), ['id', 'postId']);
  assert.equal(await page.textContent('.path-vars .section-label'), 'Path Variables');
  await page.fill('.path-var-value >> nth=0', '42');
  await page.fill('.path-var-value >> nth=1', '7');
  await page.fill('#url-input', '/users/:userId/posts/:postId');
  assert.deepEqual(await page.$$eval('.path-var-value', (els) => els.map((el) => el.value)), ['', '7']);
  assert.deepEqual((await workingCopy()).pathParams, [{ k: 'userId', v: '' }, { k: 'postId', v: '7' }]);
  await page.fill('#url-input', '/users');
  assert.equal(await page.locator('.path-vars').count(), 0);
  assert.deepEqual((await workingCopy()).pathParams, [{ k: 'userId', v: '' }, { k: 'postId', v: '7' }]);
});

test('body: kinds switch without losing the text or the form rows', async () => {
  await openOne(request('b1', 'Body', { method: 'POST', body: '', bodyType: undefined }));
  await editorTab('body');
  assert.equal((await workingCopy()).bodyType, 'json');
  assert.deepEqual(await page.$$eval('.body-type-btn', (els) => els.map((el) => el.textContent)), ['none', 'JSON', 'XML', 'Text', 'Form']);
  assert.match(await page.textContent('.cm-placeholder'), /^\{\n {2}"key": "value"\n\}$/);
  await page.fill('#body-editor', '{"a": 1}');
  await page.click('.body-type-btn[data-body-type="text"]');
  assert.equal(await bodyEditorText(), '{"a": 1}');
  await page.click('.body-type-btn[data-body-type="form"]');
  await page.click('.kv-add');
  await page.fill('.kv-key', 'field');
  await page.click('.body-type-btn[data-body-type="none"]');
  assert.equal(await page.textContent('.body-none'), 'No body will be sent with this request.');
  await page.click('.body-type-btn[data-body-type="xml"]');
  assert.equal(await bodyEditorText(), '{"a": 1}');
  await page.fill('#body-editor', '');
  assert.match(await page.textContent('.cm-placeholder'), /^<\?xml version="1.0"\?>\n<root>/);
  await page.fill('#body-editor', '{"a": 1}');
  const copy = await workingCopy();
  assert.deepEqual([copy.bodyType, copy.body, copy.formData], ['xml', '{"a": 1}', [{ k: 'field', v: '', enabled: true }]]);
});

test('rows: form rows, header rows and rows added reach the data file; drawing a row adds nothing to it', async () => {
  const stored = { method: 'POST', bodyType: 'form', formData: [{ k: 'a', v: '1' }], headers: [{ k: 'X-Old', v: '1' }] };
  await resetWorkspace(page, [{ id: 'c', name: 'Work', open: true, requests: [request('f1', 'Form', stored)] }], { linked: true });
  await page.click('.req-item');
  const fileRows = async (list) => getReqById(JSON.parse(await fakeFile(page, DATA_PATH) ?? '{}'), 'f1')?.[list];
  await editorTab('body');
  await page.fill('.kv-row >> nth=0 >> .kv-value', '2');
  await page.click('.kv-add');
  await eventually(async () => assert.deepEqual(await fileRows('formData'), [{ k: 'a', v: '2' }, { k: '', v: '', enabled: true }]));
  await editorTab('headers');
  await page.click('.kv-add');
  await eventually(async () => assert.deepEqual(await fileRows('headers'), [{ k: 'X-Old', v: '1' }, { k: '', v: '', enabled: true }]));
  await page.uncheck('.kv-row >> nth=0 >> .kv-check');
  await eventually(async () => assert.deepEqual((await fileRows('headers'))[0], { k: 'X-Old', v: '1', enabled: false }));
});

function suggestions() {
  return page.evaluate(() => [...document.querySelectorAll('.hdr-ac .hdr-ac-item')].map((item) => ({
    label: item.querySelector('.hdr-ac-key').textContent,
    marked: item.querySelector('.hdr-ac-match')?.textContent ?? null,
    focused: item.classList.contains('focused'),
  })));
}

const focusedLabel = async () => (await suggestions()).find((item) => item.focused)?.label ?? null;

async function headerRow(name = '') {
  await editorTab('headers');
  await page.click('.kv-add');
  if (name) await page.keyboard.type(name);
}

test('suggestions: "+ Add row" shows the first ten names under the new key field', async () => {
  await openOne(request('h0', 'Headers'));
  await headerRow();
  assert.deepEqual((await suggestions()).map(({ label }) => label), [
    'Accept', 'Accept-Encoding', 'Accept-Language', 'Authorization', 'Cache-Control', 'Connection',
    'Content-Type', 'Content-Encoding', 'Cookie', 'Host',
  ]);
  await page.click('#tab-content', { position: { x: 600, y: 300 } });
  assert.equal(await page.locator('.hdr-ac').count(), 0, 'a click elsewhere still closes it');
});

test('suggestions: typing "con" lists five names with the match marked; arrows wrap; Escape then Enter leaves the text', async () => {
  await openOne(request('h1', 'Headers'));
  await headerRow('con');
  const listed = await suggestions();
  assert.deepEqual(listed.map(({ label }) => label),
    ['Cache-Control', 'Connection', 'Content-Type', 'Content-Encoding', 'X-Content-Type-Options']);
  assert.deepEqual(listed.map(({ marked }) => marked), ['Con', 'Con', 'Con', 'Con', 'Con']);
  assert.equal(await focusedLabel(), null);
  await page.keyboard.press('ArrowUp');
  assert.equal(await focusedLabel(), 'X-Content-Type-Options', 'ArrowUp with none focused takes the last');
  await page.keyboard.press('ArrowDown');
  assert.equal(await focusedLabel(), 'Cache-Control', 'ArrowDown wraps to the first');
  await page.keyboard.press('ArrowUp');
  assert.equal(await focusedLabel(), 'X-Content-Type-Options', 'ArrowUp wraps to the last');
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('.hdr-ac').count(), 0);
  await page.keyboard.press('Enter');
  assert.equal(await page.inputValue('.kv-key'), 'con');
  await page.keyboard.type('n');
  await page.keyboard.press('ArrowDown');
  assert.equal(await focusedLabel(), 'Connection', 'ArrowDown with none focused takes the first');
});

test('suggestions: choosing Content-Type by keys moves to the value field, which lists the eight types at once', async () => {
  await openOne(request('h2', 'Headers'));
  await headerRow('content-t');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  assert.equal(await page.inputValue('.kv-key'), 'Content-Type');
  assert.equal(await page.evaluate(() => document.activeElement.classList.contains('kv-value')), true);
  assert.deepEqual((await suggestions()).map(({ label }) => label), ['application/json', 'application/x-www-form-urlencoded',
    'multipart/form-data', 'text/plain', 'text/xml', 'application/xml', 'application/octet-stream', 'application/graphql']);
  assert.deepEqual(await badges(), [null, '1']);
  await page.locator('.hdr-ac-item', { hasText: 'text/xml' }).hover();
  assert.equal(await focusedLabel(), 'text/xml', 'the mouse focuses an item');
  await page.locator('.hdr-ac-item', { hasText: 'text/xml' }).click();
  assert.equal(await page.inputValue('.kv-value'), 'text/xml');
  assert.equal(await page.evaluate(() => document.activeElement.classList.contains('kv-value')), true, 'choosing by mouse keeps the focus');
  assert.deepEqual((await workingCopy()).headers, [{ k: 'Content-Type', v: 'text/xml', enabled: true }]);
  await page.click('#tab-content', { position: { x: 5, y: 300 } });
  assert.equal(await page.locator('.hdr-ac').count(), 0, 'a click outside closes the list');
});

test('suggestions: a value found through its description marks nothing; a name typed in lower case gets no values', async () => {
  await openOne(request('h3', 'Headers', { headers: [{ k: 'Accept', v: '' }, { k: 'content-type', v: '' }] }));
  await editorTab('headers');
  await page.click('.kv-row >> nth=0 >> .kv-value');
  await page.keyboard.type('bin');
  assert.deepEqual(await suggestions(), [{ label: 'application/octet-stream', marked: null, focused: false }]);
  await page.keyboard.press('Escape');
  await page.click('.kv-row >> nth=1 >> .kv-value');
  assert.equal(await page.locator('.hdr-ac').count(), 0);
  await page.keyboard.type('app');
  assert.equal(await page.locator('.hdr-ac').count(), 0);
});

function computedRows() {
  return page.$$eval('.computed-row', (rows) => rows.map((row) => row.textContent));
}

const FIXED = ['User-AgentKorvane/1.0', 'Accept*/*', 'Connectionkeep-alive'];

test('computed headers: the body type adds Content-Type to POST until an enabled row of any case sets one', async () => {
  await openOne(request('c1', 'Computed', { method: 'POST', bodyType: 'json' }));
  await editorTab('headers');
  assert.equal(await page.textContent('.computed-label'), 'Auto-added headersalways sent');
  assert.deepEqual(await computedRows(), [...FIXED, 'Content-Typeapplication/json (from body type)']);
  await page.click('.kv-add');
  await page.keyboard.type('CONTENT-type');
  await page.keyboard.press('Escape');
  assert.equal((await computedRows()).length, 4, 'the preview catches up at the next drawing');
  await editorTab('headers');
  assert.deepEqual(await computedRows(), FIXED);
  await page.uncheck('.kv-check');
  await editorTab('headers');
  assert.equal((await computedRows()).length, 4, 'a disabled row does not count');
  await page.selectOption('#method-select', 'GET');
  await editorTab('headers');
  assert.deepEqual(await computedRows(), FIXED);
});

test('a WebSocket URL hides the method, which its handshake does not use; an HTTP one brings it back', async () => {
  await openOne(request('w', 'Chat', { url: 'ws://chat.test/room' }));
  const methodShown = () => page.isVisible('#method-select');
  assert.equal(await methodShown(), false);
  await page.fill('#url-input', 'https://chat.test/room');
  assert.equal(await methodShown(), true);
  await page.fill('#url-input', 'wss://chat.test/room');
  assert.equal(await methodShown(), false);
});
