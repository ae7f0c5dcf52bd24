import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { hostCalls, eventually, visibleToasts } from '../../support/page/app.js';
import { shareOneApp } from './support/shared-app.js';
import { resetWorkspace, request } from '../../support/page/workspace.js';

// One page for the file; each test sets the fake host's answer and starts from its own workspace.
let page;
shareOneApp({}, { contextOptions: { permissions: ['clipboard-read', 'clipboard-write'] } }, (app) => {
  page = app.page;
});
beforeEach(async () => {
  await page.evaluate(() => {
    window.__fake.calls.length = 0;
    Object.assign(window.__fake.config, { holdSends: false, sendAnswer: undefined, sendError: undefined, saveAnswer: null });
  });
});

const CREATED = {
  status: 201, status_text: 'Created', headers: { 'content-type': 'application/json', 'x-id': '<7>' },
  body: '{"id": 12345678901234567890, "ok": true}', elapsed_ms: 42,
};

function configure(config) {
  return page.evaluate((values) => Object.assign(window.__fake.config, values), config);
}

const answerSend = (answer) => page.evaluate((value) => window.__fake.answerSend(value), answer);

function panel() {
  return page.evaluate(() => {
    const shown = (selector) => getComputedStyle(document.querySelector(selector)).display !== 'none';
    const button = document.querySelector('#send-btn');
    return {
      shown: shown('#response-panel'),
      pill: document.querySelector('#res-status-pill').textContent,
      pillClass: document.querySelector('#res-status-pill').className,
      time: document.querySelector('#res-time').textContent,
      size: document.querySelector('#res-size').textContent,
      body: document.querySelector('#res-body').textContent,
      headers: [...document.querySelectorAll('#res-hdr-tbody tr')].map((tr) => `${tr.cells[0].textContent}: ${tr.cells[1].textContent}`),
      actions: shown('#res-copy-btn') && shown('#res-export-btn'),
      button: `${button.textContent}${button.disabled ? ' (disabled)' : ''}`,
    };
  });
}

const twoRequests = () => [{
  id: 'c', name: 'Shop', open: true, baseUrl: 'https://api.shop.test/', requests: [
    request('a', 'Create order', { method: 'POST', url: 'orders/:id', pathParams: [{ k: 'id', v: 'a b' }], body: '{"n": 1}', headers: [{ k: 'X-Trace', v: 't1' }] }),
    request('b', 'Other', { url: 'https://other.test/' }),
  ],
}];

async function openRequests() {
  await resetWorkspace(page, twoRequests());
  await page.click('.req-item[data-req="b"]');
  await page.click('.req-item[data-req="a"]');
}

test('send: the composed request goes to the host; waiting, then the answer, then a log line', async () => {
  await openRequests();
  await configure({ holdSends: true });
  await page.click('#send-btn');
  assert.deepEqual(await panel(), {
    shown: true, pill: '', pillClass: 'res-pill', time: '', size: '', body: 'Sending...', headers: [], actions: false, button: '... (disabled)',
  });
  const [sent] = await hostCalls(page, 'send_request');
  const { requestId, ...opts } = sent.args.opts;
  assert.match(requestId, /^[0-9a-f-]{36}$/, 'every send has an id the host can cancel it by');
  assert.deepEqual(opts, {
    method: 'POST', url: 'https://api.shop.test/orders/a%20b',
    headers: { 'User-Agent': 'Korvane/1.0', Accept: '*/*', Connection: 'keep-alive', 'X-Trace': 't1', 'Content-Type': 'application/json' },
    body: '{"n": 1}',
    // An event-stream answer may come: it is then read live.
    streamEvents: true,
  });
  await answerSend(CREATED);
  await eventually(async () => assert.equal((await panel()).button, 'Send'));
  const shown = await panel();
  assert.deepEqual({ ...shown, body: undefined }, {
    shown: true, pill: '201 Created', pillClass: 'res-pill res-2xx', time: '42ms', size: '40 B', body: undefined,
    headers: ['content-type: application/json', 'x-id: <7>'], actions: true, button: 'Send',
  });
  assert.equal(shown.body, '{\n  "id": 12345678901234567890,\n  "ok": true\n}', 'the id keeps its digits');
  assert.equal(await page.textContent('#res-body .json-num'), '12345678901234567890');
  const [log] = await hostCalls(page, 'append_log');
  const line = JSON.parse(log.args.line);
  assert.deepEqual([line.level, line.request.url, line.response], ['info', 'https://api.shop.test/orders/a%20b', { status: 201, statusText: 'Created', elapsed_ms: 42, size: '40 B' }]);
});

test('send: an answer goes to the tab that sent it, whichever tab is shown when it comes', async () => {
  await openRequests();
  await configure({ holdSends: true });
  await page.click('#send-btn');
  await page.click('.req-tab-pill[data-idx="0"]');
  assert.deepEqual([(await panel()).shown, (await panel()).button], [false, 'Send'], 'the other tab is not sending');
  await answerSend(CREATED);
  await eventually(async () => assert.equal((await hostCalls(page, 'append_log')).length, 1));
  assert.equal((await panel()).shown, false, 'the tab shown is left alone');
  await page.click('.req-tab-pill[data-idx="1"]');
  assert.equal((await panel()).pill, '201 Created');

  await page.click('#send-btn');
  await page.click('.req-tab-pill[data-idx="0"]');
  await page.click('.req-tab-pill[data-idx="1"]');
  assert.equal((await panel()).button, '... (disabled)', 'back on the sending tab');
  await answerSend({ ...CREATED, status: 503, status_text: 'Service Unavailable', body: 'down' });
  await eventually(async () => assert.equal((await panel()).pill, '503 Service Unavailable'));
  assert.deepEqual([(await panel()).pillClass, (await panel()).body], ['res-pill res-5xx', 'down']);
});

test('send: a failure is shown and not remembered; Enter sends, but not twice while in flight', async () => {
  await openRequests();
  await configure({ sendAnswer: CREATED });
  await page.click('#send-btn');
  await eventually(async () => assert.equal((await panel()).pill, '201 Created'));
  await configure({ sendError: 'error sending request for url (https://api.shop.test/orders/a%20b): connection refused (os error 111)', holdSends: true });
  await page.focus('#url-input');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  assert.equal((await hostCalls(page, 'send_request')).length, 2, 'the second Enter waits for the first send');
  await answerSend({ error: 'error sending request for url (https://api.shop.test/orders/a%20b): connection refused (os error 111)' });
  await eventually(async () => assert.equal((await panel()).button, 'Send'));
  assert.deepEqual(await panel(), {
    shown: true, pill: 'Error', pillClass: 'res-pill res-err', time: '', size: '',
    body: 'Request failed: error sending request for url (https://api.shop.test/orders/a%20b): connection refused (os error 111)',
    headers: [], actions: false, button: 'Send',
  });
  const lines = (await hostCalls(page, 'append_log')).map((call) => JSON.parse(call.args.line));
  assert.deepEqual(lines.at(-1).error, { message: 'error sending request for url (https://api.shop.test/orders/a%20b): connection refused (os error 111)', stack: null });
  await page.click('.req-tab-pill[data-idx="0"]');
  await page.click('.req-tab-pill[data-idx="1"]');
  assert.equal((await panel()).shown, false, 'nothing of the earlier answer survives the failure');
});

test('send: 204 shows an empty body with Copy and Export that do nothing, hidden after a switch', async () => {
  await openRequests();
  await configure({ sendAnswer: { status: 204, status_text: 'No Content', headers: {}, body: '', elapsed_ms: 3 } });
  await page.click('#send-btn');
  await eventually(async () => assert.equal((await panel()).pill, '204 No Content'));
  assert.deepEqual(await panel(), {
    shown: true, pill: '204 No Content', pillClass: 'res-pill res-2xx', time: '3ms', size: '0 B', body: '', headers: [], actions: true, button: 'Send',
  });
  await page.click('#res-copy-btn');
  await page.click('#res-export-btn');
  assert.deepEqual(await hostCalls(page, 'save'), []);
  await page.click('.req-tab-pill[data-idx="0"]');
  await page.click('.req-tab-pill[data-idx="1"]');
  assert.deepEqual([(await panel()).shown, (await panel()).actions], [true, false]);
});

test('copy and export write the pretty body with its exact digits; a text body is exported as it came', async () => {
  await openRequests();
  await configure({ sendAnswer: CREATED, saveAnswer: '/home/ana/out/saved.json' });
  await page.click('#send-btn');
  await eventually(async () => assert.equal((await panel()).pill, '201 Created'));
  await page.click('#res-copy-btn');
  await eventually(async () => assert.equal(await page.textContent('#res-copy-btn'), '✓ Copied'));
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), '{\n  "id": 12345678901234567890,\n  "ok": true\n}');
  await page.click('#res-export-btn');
  await eventually(async () => assert.ok((await visibleToasts(page)).some((toast) => toast.text === 'Exported to saved.json')));
  const [dialog] = await hostCalls(page, 'save');
  assert.deepEqual(dialog.args, { defaultPath: 'response.json', filters: [{ name: 'JSON', extensions: ['json'] }, { name: 'Text', extensions: ['txt'] }, { name: 'All files', extensions: ['*'] }] });
  const [write] = await hostCalls(page, 'write_data');
  assert.deepEqual(write.args, { path: '/home/ana/out/saved.json', content: '{\n  "id": 12345678901234567890,\n  "ok": true\n}' });

  await page.evaluate(() => { window.__fake.calls.length = 0; });
  await configure({ sendAnswer: { ...CREATED, body: '<b>not json</b>' }, writeErrors: { '/home/ana/out/saved.json': 'Permission denied (os error 13)' } });
  await page.click('#send-btn');
  await eventually(async () => assert.equal((await panel()).body, '<b>not json</b>'));
  await page.click('#res-export-btn');
  await eventually(async () => assert.ok((await visibleToasts(page)).some((toast) => toast.text === 'Export failed: Permission denied (os error 13)')));
  assert.equal((await hostCalls(page, 'save'))[0].args.defaultPath, 'response.txt');
  await configure({ writeErrors: {} });
});

test('response panel: close hides it until the tab is shown again; the handle keeps its height in bounds', async () => {
  await openRequests();
  await page.click('#send-btn');
  await eventually(async () => assert.equal((await panel()).pill, '200 OK'));
  await page.click('#res-close');
  assert.equal((await panel()).shown, false);
  await page.click('.req-tab-pill[data-idx="0"]');
  await page.click('.req-tab-pill[data-idx="1"]');
  assert.equal((await panel()).shown, true);
  const sizes = () => page.evaluate(() => {
    const [res, editor] = ['#response-panel', '#tab-content'].map((selector) => document.querySelector(selector));
    return {
      set: res.style.height, shown: res.getBoundingClientRect().height, min: parseFloat(getComputedStyle(res).minHeight),
      editor: editor.getBoundingClientRect().height, editorMin: parseFloat(getComputedStyle(editor).minHeight),
    };
  });
  const dragTo = async (toY) => {
    // Hovering waits for the handle to stand still: the panel below it may still be laid out.
    await page.locator('#res-resize-handle').hover();
    const handle = await page.locator('#res-resize-handle').boundingBox();
    await page.mouse.move(handle.x + 50, handle.y + handle.height / 2);
    await page.mouse.down();
    await page.mouse.move(handle.x + 50, toY, { steps: 4 });
    await page.mouse.up();
    return sizes();
  };
  // Dragged to the window's top, past the upper bound: held at three quarters of the window,
  // and drawn only as tall as the editor's minimum allows.
  const up = await dragTo(2);
  assert.equal(up.set, `${760 * 0.75}px`);
  assert.equal(up.editor, up.editorMin, 'the editor keeps its minimum');
  // Below the window, past the lower bound: held at the panel's minimum, its bars and a line of
  // its body.
  const down = await dragTo(2000);
  assert.ok(down.min >= 80);
  assert.deepEqual([down.set, down.shown], [`${down.min}px`, down.min]);
});

test('cancel: shown only while the tab is sending; a cancelled send is a failure, logged as an error', async () => {
  await openRequests();
  await configure({ holdSends: true });
  assert.equal(await page.isVisible('#res-cancel-btn'), false);
  await page.click('#send-btn');
  assert.equal(await page.isVisible('#res-cancel-btn'), true);
  await page.click('.req-tab-pill[data-idx="0"]');
  assert.equal(await page.isVisible('#res-cancel-btn'), false, 'the other tab has nothing to cancel');
  await page.click('.req-tab-pill[data-idx="1"]');
  assert.deepEqual([(await panel()).body, await page.isVisible('#res-cancel-btn')], ['Sending...', true], 'back on the sending tab');
  await page.click('#res-cancel-btn');
  await eventually(async () => assert.equal((await panel()).button, 'Send'));
  assert.deepEqual([(await panel()).pill, (await panel()).body, await page.isVisible('#res-cancel-btn')], ['Error', 'Request failed: cancelled', false]);
  const [send] = await hostCalls(page, 'send_request');
  const [cancel] = await hostCalls(page, 'cancel_request');
  assert.equal(cancel.args.requestId, send.args.opts.requestId);
  assert.deepEqual(JSON.parse((await hostCalls(page, 'append_log')).at(-1).args.line).error, { message: 'cancelled', stack: null });
});

test('closing a tab with a send in flight cancels nothing: the answer is dropped with the tab and logged as info', async () => {
  await openRequests();
  await configure({ holdSends: true });
  await page.click('#send-btn');
  await page.hover('.req-tab-pill[data-idx="1"]');
  await page.click('.req-tab-pill[data-idx="1"] .req-tab-close');
  await answerSend(CREATED);
  await eventually(async () => assert.equal((await hostCalls(page, 'append_log')).length, 1));
  assert.deepEqual(await hostCalls(page, 'cancel_request'), []);
  const line = JSON.parse((await hostCalls(page, 'append_log'))[0].args.line);
  assert.deepEqual([line.level, line.request.name, line.response.status], ['info', 'Create order', 201]);
  assert.equal(await page.locator('#console-body .clog-row').last().getAttribute('class'), 'clog-row level-info');
  assert.deepEqual(await page.evaluate(async () => (await import('/js/store.js')).store.tabs.map((tab) => [tab.reqId, tab.response])), [['b', null]],
    'the tab left open keeps no answer of the closed one');
  assert.equal((await panel()).button, 'Send');
});

test('timings: the HTTP version beside the time, and the waterfall of the phases under it', async () => {
  await openRequests();
  await configure({ sendAnswer: { ...CREATED, http_version: '2', timings: { dns_ms: 3, connect_ms: 2, tls_ms: 9, first_byte_ms: 20, transfer_ms: 8, total_ms: 42, redirects: 0, redirect_ms: 0 } } });
  await page.click('#send-btn');
  await eventually(async () => assert.equal(await page.textContent('#res-http-version'), 'HTTP/2'));
  await page.hover('#res-time');
  const rows = await page.$$eval('.res-waterfall .wf-row', (all) => all.map((row) => `${row.querySelector('.wf-label').textContent} ${row.querySelector('.wf-ms').textContent}`));
  assert.deepEqual(rows, ['DNS lookup 3 ms', 'TCP connect 2 ms', 'TLS handshake 9 ms', 'Waiting (first byte) 20 ms', 'Content download 8 ms', 'Total 42 ms']);
  assert.deepEqual(JSON.parse((await hostCalls(page, 'append_log')).at(-1).args.line).response.timings.total_ms, 42);
  await page.mouse.move(5, 5);
  assert.equal(await page.locator('.res-waterfall').count(), 0);
});
