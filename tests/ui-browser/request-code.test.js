import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { eventually, visibleToasts, hostCalls } from '../../support/page/app.js';
import { shareOneApp } from './support/shared-app.js';
import { resetWorkspace, request } from '../../support/page/workspace.js';

// One page for the whole file, with the clipboard open to it; each test starts from the same
// collection, with its one request open.
let page;
shareOneApp({}, { contextOptions: { permissions: ['clipboard-read', 'clipboard-write'] } }, (app) => {
  page = app.page;
});

const clipboard = () => page.evaluate(() => navigator.clipboard.readText());
const setClipboard = (text) => page.evaluate((value) => navigator.clipboard.writeText(value), text);

beforeEach(async () => {
  await page.evaluate(() => {
    document.querySelectorAll('#toast-container .toast, .col-menu').forEach((node) => node.remove());
    document.querySelector('#import-modal').style.display = 'none';
    document.querySelector('#code-modal').classList.remove('open', 'visible', 'closing');
  });
  await resetWorkspace(page, [{
    id: 'c', name: 'Shop', open: true, baseUrl: 'https://shop.test/v1', colAuth: { type: 'bearer', token: 'col-s3cret' },
    requests: [request('r', 'Order', {
      method: 'POST', url: '/orders?expand=items', headers: [{ k: 'X-Trace', v: 't-1', enabled: true }],
      body: '{"qty":1}', bodyType: 'json',
    })],
  }]);
  await page.click('.req-item[data-req="r"]');
  await setClipboard('before');
});

// Pastes text into the URL field as the user does: the clipboard, then Ctrl+V.
async function pasteIntoUrl(text, { select = true } = {}) {
  await setClipboard(text);
  await page.click('#url-input');
  if (select) await page.keyboard.press('Control+A');
  await page.keyboard.press('Control+V');
}

function editorState() {
  return page.evaluate(() => ({
    method: document.querySelector('#method-select').value,
    url: document.querySelector('#url-input').value,
    params: document.querySelector('#cnt-params').textContent,
    headers: document.querySelector('#cnt-headers').textContent,
  }));
}

const noteShown = () => page.$eval('#curl-paste-note', (note) => note.classList.contains('show'));
const noteLines = () => page.$$eval('#curl-paste-note li', (items) => items.map((item) => item.textContent));

async function chooseEditorTab(id) {
  await page.click(`#tabs-row .tab[data-tab="${id}"]`);
}


// The text of the body's code editor.
async function bodyEditorText() {
  await page.waitForSelector('.code-editor .cm-content');
  return page.evaluate(async () => {
    const { EditorView } = await import('/js/vendor/codemirror.js');
    return EditorView.findFromDOM(document.querySelector('.code-editor')).state.doc.toString();
  });
}

test('a curl command pasted into the URL field fills the request; the note under the URL bar stays until the tab changes', async () => {
  await pasteIntoUrl(`curl -sL 'https://api.test/items?page=2&q=a%20b' \\
  -X PATCH \\
  -H 'X-One: 1' -H "X-Two: two" \\
  -u 'ann:pw' \\
  --data-raw '{"name":"Zoë"}' -H 'Content-Type: application/json'`);
  assert.deepEqual(await editorState(), { method: 'PATCH', url: 'https://api.test/items?page=2&q=a%20b', params: '2', headers: '2' });
  assert.deepEqual(await page.$$eval('#tab-content .kv-table tbody tr', (rows) => rows.map((row) => [...row.querySelectorAll('.kv-input')].map((field) => field.value))),
    [['page', '2'], ['q', 'a b']]);
  await chooseEditorTab('headers');
  assert.deepEqual(await page.$$eval('#tab-content .kv-table tbody tr', (rows) => rows.map((row) => [...row.querySelectorAll('.kv-input')].map((field) => field.value))),
    [['X-One', '1'], ['X-Two', 'two']]);
  await chooseEditorTab('body');
  assert.equal(await page.$eval('.body-type-btn.active', (button) => button.textContent), 'JSON');
  assert.equal(await bodyEditorText(), '{"name":"Zoë"}');
  await chooseEditorTab('auth');
  assert.match(await page.$eval('.auth-type-item.active', (item) => item.textContent), /Basic Auth/);
  assert.deepEqual(await page.$$eval('.auth-detail-panel input', (fields) => fields.map((field) => field.value)), ['ann', 'pw']);
  assert.deepEqual(await noteLines(), ['Left out, as they change how curl connects or what it prints: -s, -L.']);
  await page.evaluate(async () => (await import('/js/actions/tabs.js')).closeTab(0));
  assert.equal(await noteShown(), false, 'the note leaves with its request tab');
});

test('the note under the URL field lists what the command could not keep, and closes', async () => {
  await pasteIntoUrl("curl -k --compressed -o out.json https://api.test/x -H 'Authorization: Bearer $TOKEN'");
  assert.deepEqual(await noteLines(), [
    'Left out, as they change how curl connects or what it prints: -k, -o out.json.',
    '--compressed: the Accept-Encoding row is switched off, since answers are shown as they arrive, without decompressing them.',
  ]);
  await page.click('.curl-paste-close');
  assert.equal(await noteShown(), false);
  await pasteIntoUrl('curl https://api.test/clean');
  assert.equal(await noteShown(), false, 'a command that keeps everything needs no note');
  assert.ok((await visibleToasts(page)).some((toast) => toast.text === 'curl command pasted'));
});

test('a command that cannot be read changes nothing and says why; other text is pasted as text', async () => {
  const before = await editorState();
  await pasteIntoUrl("curl 'https://api.test/broken");
  assert.deepEqual(await editorState(), before);
  assert.equal(await page.$eval('#curl-paste-note .curl-paste-title', (node) => node.textContent), 'The curl command was not pasted');
  assert.deepEqual(await noteLines(), ['The command ends inside a quoted text: a closing quote is missing.']);
  await page.click('.curl-paste-close');

  for (const text of ['https://api.test/plain?a=1', ' wget https://x', 'curling is a sport']) {
    await pasteIntoUrl(text);
    assert.equal((await editorState()).url, text, text);
    assert.equal(await noteShown(), false, text);
  }
  await pasteIntoUrl('/deep', { select: false });
  assert.equal((await editorState()).url, 'curling is a sport/deep', 'pasted at the caret');
});

test('the menu copies the request as a send would send it: masked by default, with secrets on choice, for bash or cmd', async () => {
  await page.click('#req-menu-btn');
  assert.deepEqual(await page.$$eval('.col-menu .col-menu-label', (labels) => labels.map((label) => label.textContent)),
    ['Copy as cURL', 'Copy as cURL (cmd)', 'Copy as cURL with secrets', 'Copy as cURL (cmd) with secrets', 'Code…']);
  await page.click('.col-menu-item:has-text("Copy as cURL")');
  await eventually(async () => assert.notEqual(await clipboard(), 'before'));
  assert.equal(await clipboard(), [
    "curl 'https://shop.test/v1/orders?expand=items' \\",
    "  -H 'User-Agent: Korvane/1.0' \\",
    "  -H 'Accept: */*' \\",
    "  -H 'Connection: keep-alive' \\",
    "  -H 'X-Trace: t-1' \\",
    "  -H 'Authorization: ********' \\",
    "  -H 'Content-Type: application/json' \\",
    "  --data-raw '{\"qty\":1}'",
  ].join('\n'));
  assert.ok((await visibleToasts(page)).some((toast) => toast.text === 'cURL command copied'));
  assert.equal(await page.$('.col-menu'), null, 'choosing closes the menu');

  await page.click('#req-menu-btn');
  await page.click('.col-menu-item:has-text("Copy as cURL (cmd) with secrets")');
  await eventually(async () => assert.match(await clipboard(), /\^"Authorization: Bearer col-s3cret\^"/));
  assert.match(await clipboard(), /^curl \^"https:\/\/shop\.test\/v1\/orders\?expand=items\^" \^\n/);
  assert.ok((await visibleToasts(page)).some((toast) => toast.text === 'cURL command copied, with its secrets'));
});

test('the menu closes on a click outside it', async () => {
  await page.click('#req-menu-btn');
  await page.click('#req-name-input');
  assert.equal(await page.$('.col-menu'), null);
});

test('the Code panel shows each format of the same request, hides secrets until asked, and copies what it shows', async () => {
  await page.click('#req-code-btn');
  await page.waitForSelector('#code-modal.visible');
  assert.deepEqual(await page.$$eval('#code-formats .toggle-btn', (buttons) => buttons.map((button) => [button.textContent, button.classList.contains('active')])),
    [['cURL', true], ['cURL (cmd)', false], ['JavaScript', false], ['Python', false], ['Go', false]]);
  const code = () => page.$eval('#code-text', (node) => node.textContent);
  assert.match(await code(), /^curl 'https:\/\/shop\.test\/v1\/orders\?expand=items'/);
  assert.doesNotMatch(await code(), /col-s3cret/);

  await page.click('#code-formats .toggle-btn[data-format="python"]');
  assert.match(await code(), /^import requests\n/);
  assert.match(await code(), /"Authorization": "\*\*\*\*\*\*\*\*",/);
  await page.click('#code-secrets');
  assert.match(await code(), /"Authorization": "Bearer col-s3cret",/);
  await page.click('#code-copy-btn');
  await eventually(async () => assert.equal(await clipboard(), await code()));

  await page.click('#code-formats .toggle-btn[data-format="go"]');
  assert.match(await code(), /req\.Header\.Set\("Authorization", "Bearer col-s3cret"\)/);
  await page.click('#code-formats .toggle-btn[data-format="fetch"]');
  assert.match(await code(), /^const response = await fetch\("https:\/\/shop\.test\/v1\/orders\?expand=items", \{/);

  await page.keyboard.press('Escape');
  await page.waitForSelector('#code-modal', { state: 'hidden' });
  await page.click('#req-code-btn');
  assert.equal(await page.$eval('#code-secrets', (box) => box.checked), false, 'secrets are hidden again at each opening');
  assert.match(await code(), /^const response/, 'the format chosen last is kept');
  await page.click('#code-modal-close');
});

test('a request without a URL has no code: the panel says so and offers no copy', async () => {
  await page.fill('#url-input', '');
  await page.evaluate(async () => {
    const { store } = await import('/js/store.js');
    store.state.collections[0].baseUrl = '';
  });
  await page.click('#req-code-btn');
  assert.equal(await page.$eval('#code-text', (node) => node.textContent), 'The request has no URL to copy.');
  assert.equal(await page.$eval('#code-copy-btn', (button) => button.disabled), true);
  await page.click('#code-modal-close');
  await page.click('#req-menu-btn');
  await page.click('.col-menu-item:has-text("Copy as cURL")');
  await eventually(async () => assert.ok((await visibleToasts(page)).some((toast) => toast.text === 'The request has no URL to copy.' && toast.classes.includes('toast-error'))));
  assert.equal(await clipboard(), 'before');
});

test('a console row copies what its send sent, even after the request was edited', async () => {
  await page.evaluate(async () => (await import('/js/actions/console.js')).clearConsole());
  await page.click('#send-btn');
  await page.waitForSelector('.clog-row', { state: 'attached' });
  const sent = (await hostCalls(page, 'send_request')).at(-1).args.opts;
  await page.click('#tabs-row .tab[data-tab="body"]');
  await page.fill('#body-editor', '{"qty":99}');
  if (await page.$eval('#console-panel', (panel) => panel.classList.contains('collapsed'))) await page.click('#console-bar');
  await page.click('.clog-summary');
  await page.click('.clog-copy-btn');
  await page.click('.col-menu-item:has-text("Copy as cURL with secrets")');
  await eventually(async () => assert.notEqual(await clipboard(), 'before'));
  const copied = await clipboard();
  assert.match(copied, /--data-raw '\{"qty":1\}'$/);
  assert.ok(copied.includes(`-H 'Authorization: ${sent.headers.Authorization}'`), 'the credential that was sent');
});

test('a file of curl commands imports as a collection, beside a file that cannot be read', async () => {
  await page.click('#import-btn');
  assert.equal(await page.$eval('#import-file-input', (input) => input.accept), '.json,.sh,.txt,.curl');
  await page.setInputFiles('#import-file-input', [
    { name: 'orders.sh', mimeType: 'text/x-sh', buffer: Buffer.from('curl -s https://shop.test/orders\ncurl -X POST https://shop.test/orders -d a=1\n') },
    { name: 'broken.txt', mimeType: 'text/plain', buffer: Buffer.from('curl "https://x') },
  ]);
  await page.waitForSelector('#import-preview', { state: 'visible' });
  const cards = await page.$$eval('.import-file-card', (nodes) => nodes.map((card) => ({
    name: card.querySelector('.import-card-name').textContent,
    type: card.querySelector('.import-card-type').textContent,
    text: card.querySelector('.import-card-stats, .import-card-error').textContent,
    notes: [...card.querySelectorAll('.import-card-notes li')].map((item) => item.textContent),
  })));
  assert.deepEqual(cards, [
    { name: 'orders', type: 'cURL', text: '2 requests', notes: ['GET /orders: Left out, as they change how curl connects or what it prints: -s.'] },
    { name: 'broken.txt', type: 'Error', text: 'The command ends inside a quoted text: a closing quote is missing.', notes: [] },
  ]);
  await page.click('#import-confirm-btn');
  await page.waitForSelector('.collection .col-name:has-text("orders")');
  assert.deepEqual(await page.$$eval('.collection:has(.col-name:text-is("orders")) .req-item', (items) => items.map((item) => item.textContent.replace(/✕$/, '').trim())),
    ['GETGET /orders', 'POSTPOST /orders']);
  assert.ok((await visibleToasts(page)).some((toast) => toast.text === 'Imported 1 collection, 2 requests'));
});
