import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { hostCalls, eventually } from '../../support/page/app.js';
import { shareOneApp } from './support/shared-app.js';
import { resetWorkspace, request } from '../../support/page/workspace.js';

let page;
shareOneApp({}, {}, (app) => {
  page = app.page;
});

// A server in the page: the login answers a token, /me wants it as a bearer token, /slow is a
// 503. Every answer carries the path it was for.
beforeEach(async () => {
  if (await page.$('#runner-modal.open')) {
    await page.click('#runner-close');
    await page.waitForSelector('#runner-modal:not(.open)', { state: 'attached' });
  }
  await page.evaluate(() => {
    window.__fake.calls.length = 0;
    Object.assign(window.__fake.config, { holdSends: false, sendError: undefined, saveAnswer: '/out/run.json' });
    window.__fake.config.answerFor = (opts) => {
      const path = new URL(opts.url).pathname;
      const json = (status, body) => ({ status, status_text: status === 200 ? 'OK' : 'Nope', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body), elapsed_ms: 4 });
      if (path === '/login') return json(200, { token: 'tk-1' });
      if (path === '/me') return json(opts.headers.Authorization === 'Bearer tk-1' ? 200 : 401, { path });
      return json(503, { path });
    };
  });
  await resetWorkspace(page, [{
    id: 'c', name: 'Shop', open: true, baseUrl: 'http://127.0.0.1:9', requests: [
      request('login', 'Login', { method: 'POST', url: '/login', captures: [{ var: 'token', from: 'json', target: '$.token', scope: 'collection' }] }),
      request('me', 'Me', { url: '/me', auth: { type: 'bearer', token: '{{token}}' }, checks: [{ on: 'status', op: 'eq', value: '200' }] }),
      request('slow', 'Slow', { url: '/slow', checks: [{ on: 'status', op: 'in', value: '200-299' }] }),
    ],
  }]);
  // Collection variables reach requests from their environment, made active here.
  await page.evaluate(async () => {
    const { store } = await import('/js/store.js');
    store.state.environments = [{ id: 'v', name: 'Shop vars', vars: [] }];
    store.state.activeEnvId = 'v';
  });
});

async function openRunner() {
  await page.hover('.col-header[data-col="c"]');
  await page.click('.col-header[data-col="c"] .col-dots-btn');
  await page.click('.col-menu-item:has-text("Run")');
  await page.waitForSelector('#runner-modal.visible');
}

const panel = () => page.evaluate(() => ({
  rows: [...document.querySelectorAll('#runner-rows tr')].map((tr) => [...tr.cells].map((cell) => cell.textContent).join(' | ')),
  progress: `${document.querySelector('#runner-progress').value}/${document.querySelector('#runner-progress').max}`,
  summary: document.querySelector('#runner-summary').textContent,
  cancel: getComputedStyle(document.querySelector('#runner-cancel')).display !== 'none',
  exportable: !document.querySelector('#runner-export-json').disabled,
}));

async function ended() {
  await page.waitForFunction(() => /^(Completed|Stopped|Cancelled)/.test(document.querySelector('#runner-summary').textContent));
  return panel();
}

test('a run of the ticked requests shows progress and a row per send, carries the token, and exports its results', async () => {
  await openRunner();
  await page.fill('#runner-iterations', '2');
  await page.uncheck('.runner-tick[value="slow"]');
  await page.click('#runner-start');
  assert.deepEqual(await ended(), {
    rows: ['1 | Login | 200 OK | 4ms | 16 B | —', '2 | Me | 200 OK | 4ms | 14 B | 1/1', '3 | Login | 200 OK | 4ms | 16 B | —', '4 | Me | 200 OK | 4ms | 14 B | 1/1'],
    progress: '4/4',
    summary: 'Completed: 4 requests, 2/2 checks passed, in ' + (await page.textContent('#runner-summary')).split(' in ')[1],
    cancel: false,
    exportable: true,
  });
  assert.equal((await hostCalls(page, 'append_log')).length, 4, 'every send is logged');
  assert.equal(await page.textContent('#console-count'), '4');

  await page.click('#runner-export-json');
  const write = await eventually(async () => {
    const found = (await hostCalls(page, 'write_data')).find((call) => call.args.path === '/out/run.json');
    assert.ok(found);
    return found;
  });
  const exported = JSON.parse(write.args.content);
  assert.deepEqual([exported.collection, exported.summary.requests, exported.results.map((r) => r.name)], ['Shop', 4, ['Login', 'Me', 'Login', 'Me']]);
  assert.ok(!write.args.content.includes('tk-1'), 'the token used as a credential is not in the export');
});

// Without the login first, Me has no token: its check fails, and the run stops there or goes on.
test('stopping at the first failed check, or carrying on', async () => {
  const cases = [
    [true, ['1 | Me | 401 Nope | 4ms | 14 B | 0/1'], /^Stopped at a failed check: 1 request, 0\/1 checks passed/],
    [false, ['1 | Me | 401 Nope | 4ms | 14 B | 0/1', '2 | Slow | 503 Nope | 4ms | 16 B | 0/1'], /^Completed: 2 requests, 0\/2 checks passed/],
  ];
  for (const [stop, rows, summary] of cases) {
    await openRunner();
    await page.fill('#runner-iterations', '1');
    await page.uncheck('.runner-tick[value="login"]');
    await page.check('.runner-tick[value="slow"]');
    await page.setChecked('#runner-stop', stop);
    await page.click('#runner-start');
    const shown = await ended();
    assert.deepEqual(shown.rows, rows);
    assert.match(shown.summary, summary);
    await page.click('#runner-close');
    await page.waitForSelector('#runner-modal:not(.open)', { state: 'attached' });
  }
});

test('Cancel stops the run and the exchange in flight; a row opens its request with that answer', async () => {
  await page.evaluate(() => { window.__fake.config.holdSends = true; });
  await openRunner();
  await page.fill('#runner-iterations', '1');
  await page.check('.runner-tick[value="login"]');
  await page.click('#runner-start');
  await eventually(async () => assert.equal((await hostCalls(page, 'send_request')).length, 1));
  assert.equal((await panel()).cancel, true);
  await page.click('#runner-cancel');
  const shown = await ended();
  assert.deepEqual([shown.rows, shown.progress, shown.summary.startsWith('Cancelled: 1 request, 0/0 checks passed, 1 failed send')], [['1 | Login | cancelled |  |  | ✕ error'], '1/3', true]);
  assert.equal((await hostCalls(page, 'cancel_request')).length, 1);
  assert.equal((await hostCalls(page, 'send_request')).length, 1, 'nothing further is sent');

  await page.evaluate(() => { window.__fake.config.holdSends = false; });
  await page.click('#runner-start');
  await ended();
  await page.click('#runner-rows tr:nth-child(3)');
  await page.waitForSelector('#runner-modal:not(.open)', { state: 'attached' });
  assert.equal(await page.textContent('.req-tab-pill.active .req-tab-name'), 'Slow');
  assert.equal(await page.textContent('#res-status-pill'), '503 Nope');
  assert.equal(await page.textContent('#res-checks-count'), '0/1');
});
