import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { hostCalls, eventually, fakeFile } from '../../support/page/app.js';
import { shareOneApp } from './support/shared-app.js';
import { resetWorkspace, request, DATA_PATH } from '../../support/page/workspace.js';

let page;
shareOneApp({}, {}, (app) => {
  page = app.page;
});
beforeEach(async () => {
  await page.evaluate(() => {
    window.__fake.calls.length = 0;
    Object.assign(window.__fake.config, { holdSends: false, sendAnswer: undefined, sendError: undefined });
  });
});

const SECRET = 'S3cr3t-proxy-pw';

async function openRequest(extra = {}) {
  await resetWorkspace(page, [{
    id: 'c', name: 'Shop', open: true, baseUrl: '', requests: [request('a', 'Orders', { url: 'https://api.shop.test/v1/orders', ...extra })],
  }], { linked: true });
  await page.click('.req-item[data-req="a"]');
}

const answerWith = (answer) => page.evaluate((value) => { window.__fake.config.sendAnswer = value; }, answer);

async function send() {
  const before = (await hostCalls(page, 'send_request')).length;
  await page.click('#send-btn');
  await eventually(async () => assert.equal((await hostCalls(page, 'append_log')).length, before + 1));
  return (await hostCalls(page, 'send_request')).at(-1).args.opts;
}

async function typeSetting(selector, text) {
  await page.fill(selector, text);
  await page.press(selector, 'Tab');
}

async function savedSettings() {
  let saved;
  await eventually(async () => {
    saved = JSON.parse(await fakeFile(page, DATA_PATH) ?? '{}').settings;
    assert.ok(saved);
  });
  return saved;
}

async function closeSettings() {
  await page.click('#settings-modal-close');
  await page.waitForSelector('#settings-modal', { state: 'hidden' });
}

test('settings: the panel\'s choices reach the data file and every send; the proxy password is asked once and kept out of file and log', async () => {
  await openRequest();
  assert.equal((await send()).network, undefined, 'a workspace without settings sends as it always did');

  await page.click('#settings-btn');
  await page.check('input[name="proxy-mode"][value="manual"]');
  await typeSetting('#settings-proxy-url', 'proxy:3128');
  assert.equal(await page.getAttribute('#settings-proxy-url', 'class'), 'invalid', 'a URL without a scheme is marked');
  await typeSetting('#settings-proxy-url', 'socks5h://proxy.corp:1080');
  await typeSetting('#settings-proxy-user', 'ann');
  await typeSetting('#settings-proxy-noproxy', 'localhost,.internal');
  await typeSetting('#settings-ca-files', '/etc/corp/ca.pem\n\n/etc/corp/other.pem');
  await typeSetting('#settings-timeout', '2.5');
  assert.equal(await page.getAttribute('#settings-timeout', 'class'), 'invalid');
  await typeSetting('#settings-timeout', '1500');
  await page.uncheck('#settings-follow-redirects');
  await page.check('#settings-decompress');
  await closeSettings();
  await eventually(async () => assert.deepEqual(await savedSettings(), {
    proxy: { mode: 'manual', url: 'socks5h://proxy.corp:1080', user: 'ann', noProxy: 'localhost,.internal' },
    tls: { caFiles: ['/etc/corp/ca.pem', '/etc/corp/other.pem'] },
    timeoutMs: 1500,
    followRedirects: false,
    decompress: true,
  }));

  // No secret store answers in this page: the page asks with its own prompt.
  await page.click('#send-btn');
  await page.waitForSelector('#dialog-input[type="password"]', { state: 'visible' });
  assert.match(await page.textContent('#dialog-msg'), /Password of ann for the proxy socks5h:\/\/proxy\.corp:1080/);
  await page.fill('#dialog-input', SECRET);
  await page.click('#dialog-confirm');
  await eventually(async () => assert.equal((await hostCalls(page, 'send_request')).length, 2));
  const { network } = (await hostCalls(page, 'send_request')).at(-1).args.opts;
  assert.deepEqual(network, {
    proxy: { mode: 'manual', url: 'socks5h://proxy.corp:1080', user: 'ann', password: SECRET, noProxy: 'localhost,.internal' },
    tls: { verify: true, caFiles: ['/etc/corp/ca.pem', '/etc/corp/other.pem'] },
    followRedirects: false, decompress: true, timeoutMs: 1500,
  });
  await eventually(async () => assert.equal((await hostCalls(page, 'append_log')).length, 2));
  assert.equal((await send()).network.proxy.password, SECRET, 'asked once per run');
  assert.equal(await page.isVisible('#dialog-input'), false);

  const logged = (await hostCalls(page, 'append_log')).map((call) => call.args.line).join('\n');
  const console = await page.textContent('#console-body');
  for (const [where, text] of [['data file', await fakeFile(page, DATA_PATH)], ['log', logged], ['console', console]]) {
    assert.equal(text.includes(SECRET), false, `no secret in the ${where}`);
  }
});

test('settings: an answer without verification is marked, a decompressed size shows the bytes on the wire, every header field has its row', async () => {
  await openRequest();
  await page.click('#settings-btn');
  await page.check('input[name="proxy-mode"][value="system"]');
  await page.check('#settings-decompress');
  await closeSettings();
  await page.click('#tabs-row .tab[data-tab="settings"]');
  await page.uncheck('#req-option-verifyTls');
  await answerWith({
    status: 200, status_text: 'OK', elapsed_ms: 5,
    headers: { 'content-encoding': 'gzip', 'set-cookie': 'c=3' },
    header_list: [['content-encoding', 'gzip'], ['set-cookie', 'a=1'], ['set-cookie', 'b=2'], ['set-cookie', 'c=3']],
    body: 'x'.repeat(12595), wire_bytes: 2150,
  });
  const opts = await send();
  assert.equal(opts.network.tls.verify, false);
  assert.equal(await page.isVisible('#res-tls-warning'), true);
  assert.equal(await page.textContent('#res-size'), '12.3 KB (2.1 KB on the wire)');
  const rows = await page.$$eval('#res-hdr-tbody tr', (trs) => trs.map((tr) => `${tr.cells[0].textContent}: ${tr.cells[1].textContent}`));
  assert.deepEqual(rows, ['content-encoding: gzip', 'set-cookie: a=1', 'set-cookie: b=2', 'set-cookie: c=3']);

  await page.check('#req-option-verifyTls');
  assert.equal((await send()).network.tls.verify, true);
  assert.equal(await page.isVisible('#res-tls-warning'), false);
  // The file is written half a second after the last edit.
  await eventually(async () => assert.equal(JSON.parse(await fakeFile(page, DATA_PATH)).collections[0].requests[0].verifyTls, undefined,
    'the default is stored as no member at all'));
});

test('cookies: set by an answer, sent back to the same site, opted out per request, listed, deleted and cleared', async () => {
  await openRequest();
  await page.click('#settings-btn');
  await page.check('#settings-cookies');
  await answerWith({
    status: 200, status_text: 'OK', elapsed_ms: 1, headers: {}, body: '',
    header_list: [['set-cookie', 'sid=abc; Path=/; Secure'], ['set-cookie', 'theme=dark; Max-Age=3600'], ['set-cookie', 'other=1; Domain=elsewhere.test']],
  });
  await closeSettings();
  assert.equal((await send()).headers.Cookie, undefined, 'an empty jar adds nothing');
  assert.equal((await send()).headers.Cookie, 'theme=dark; sid=abc', 'longest path first; the foreign domain was refused');
  const lines = (await hostCalls(page, 'append_log')).map((call) => call.args.line).join('\n');
  assert.equal(lines.includes('sid=abc'), false, 'cookies stay out of the log');

  await page.click('#tabs-row .tab[data-tab="settings"]');
  await page.uncheck('#req-option-cookies');
  assert.equal((await send()).headers.Cookie, undefined, 'the request opted out');
  await page.check('#req-option-cookies');

  await page.click('#settings-btn');
  await page.click('#cookies-btn');
  await page.waitForSelector('#cookies-modal.visible');
  const names = () => page.$$eval('#cookies-tbody .cookie-name', (cells) => cells.map((cell) => cell.textContent));
  assert.deepEqual(await names(), ['sid', 'theme']);
  await page.fill('#cookies-tbody tr[data-index="0"] .cookie-value', 'edited');
  await page.press('#cookies-tbody tr[data-index="0"] .cookie-value', 'Tab');
  await page.click('#cookies-tbody tr[data-index="1"] .cookie-delete');
  await eventually(async () => assert.deepEqual(await names(), ['sid']));
  await page.click('#cookies-modal-close');
  await closeSettings();
  await answerWith(undefined);
  assert.equal((await send()).headers.Cookie, 'sid=edited');

  await page.click('#settings-btn');
  await page.click('#cookies-btn');
  await page.click('#cookies-clear-btn');
  await eventually(async () => assert.equal(await page.isVisible('#cookies-empty'), true));
  await page.click('#cookies-modal-close');
  await closeSettings();
  assert.equal((await send()).headers.Cookie, undefined);
  assert.equal((await fakeFile(page, DATA_PATH)).includes('sid'), false, 'the jar is not in the data file');
});
