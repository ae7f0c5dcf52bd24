import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fake, resetPage, request, collection } from './support/page.js';
import { store, onChange } from '../../ui/js/store.js';
import { startRun, cancelRun, exportRun, openResult, isRunning } from '../../ui/js/actions/runner.js';
import { CREDENTIAL_MASK } from '../../ui/js/core/log-entry.js';

const sends = () => fake.calls.filter((call) => call.name === 'send_request').map((call) => call.args.opts);
const loggedLines = () => fake.calls.filter((call) => call.name === 'append_log').map((call) => call.args.line);

function answer(status, body, headers = {}) {
  return { status, status_text: '', headers: { 'content-type': 'application/json', ...headers }, body: JSON.stringify(body), elapsed_ms: 2 };
}

// A login that answers a token, and requests that need it as a bearer token.
function shop() {
  const login = request('login', 'Login', {
    method: 'POST', url: 'http://127.0.0.1/login', auth: { type: 'none' },
    checks: [{ on: 'status', op: 'eq', value: '200' }],
    captures: [{ var: 'token', from: 'json', target: '$.token', scope: 'collection' }],
  });
  const me = request('me', 'Me', {
    url: 'http://127.0.0.1/me', auth: { type: 'bearer', token: '{{token}}' },
    checks: [{ on: 'status', op: 'eq', value: '200' }, { on: 'json', target: '$.name', op: 'eq', value: 'Ada' }],
  });
  const orders = request('orders', 'Orders', { url: 'http://127.0.0.1/orders', auth: { type: 'none' } });
  return {
    collections: [collection('c', [login, me, orders], { name: 'Shop' })],
    environments: [{ id: 'v', name: 'Shop vars', vars: [] }],
    activeEnvId: 'v',
  };
}

// The server: a token for the login, Ada for the right bearer token, 401 otherwise.
function server(opts) {
  if (opts.url.endsWith('/login')) return answer(200, { token: `t0k3n-${sends().length}` });
  if (opts.url.endsWith('/me')) {
    const sent = opts.headers.Authorization ?? '';
    return sent.startsWith('Bearer t0k3n-') ? answer(200, { name: 'Ada' }) : answer(401, { error: 'no token' });
  }
  return answer(200, []);
}

test('a run sends in order, carries a captured token to the next request, and logs every send masked', async () => {
  resetPage({ workspace: shop(), host: { holdSends: false, answerFor: server } });
  const run = await startRun({ colId: 'c', iterations: 2 });

  assert.deepEqual(sends().map((opts) => opts.url.slice(16)), ['/login', '/me', '/orders', '/login', '/me', '/orders']);
  assert.equal(sends()[1].headers.Authorization, 'Bearer t0k3n-1');
  assert.equal(sends()[4].headers.Authorization, 'Bearer t0k3n-4', 'the second iteration sends the token it captured');
  assert.deepEqual(run.results.map((r) => [r.iteration, r.name, r.status, r.checks.map((c) => c.passed)]), [
    [1, 'Login', 200, [true]], [1, 'Me', 200, [true, true]], [1, 'Orders', 200, []],
    [2, 'Login', 200, [true]], [2, 'Me', 200, [true, true]], [2, 'Orders', 200, []],
  ]);
  assert.equal(run.ended, 'completed');
  assert.equal(loggedLines().length, 6);
  assert.equal(store.consoleLogs.length, 6);
  assert.doesNotMatch(loggedLines().join('\n'), /t0k3n/);
  assert.deepEqual(JSON.parse(loggedLines()[0]).captures, [{ variable: 'token', value: CREDENTIAL_MASK }]);
  assert.deepEqual(store.state.environments[0].vars, [{ k: 'token', v: 't0k3n-4' }]);
});

test('ticked requests run in the order given; stop at a failed check or carry on', async () => {
  const cases = [
    { options: { requestIds: ['orders', 'me'], iterations: 2 }, sent: ['/orders', '/me', '/orders', '/me'], ended: 'completed' },
    { options: { requestIds: ['me', 'orders'], stopOnFailure: true }, sent: ['/me'], ended: 'stopped' },
    { options: { requestIds: ['me', 'orders'], stopOnFailure: false }, sent: ['/me', '/orders'], ended: 'completed' },
    { options: { requestIds: ['gone', 'orders'] }, sent: ['/orders'], ended: 'completed' },
  ];
  for (const { options, sent, ended } of cases) {
    resetPage({ workspace: shop(), host: { holdSends: false, answerFor: server } });
    const run = await startRun({ colId: 'c', ...options });
    assert.deepEqual([sends().map((opts) => opts.url.slice(16)), run.ended], [sent, ended], JSON.stringify(options));
  }
  resetPage({ workspace: shop(), host: { holdSends: false, answerFor: server } });
  assert.equal(await startRun({ colId: 'nope' }), null);
  assert.equal(await startRun({ colId: 'c', requestIds: [] }), null);
});

test('Cancel stops the run: the send in flight is cancelled at the host and logged, nothing further is sent', async () => {
  resetPage({ workspace: shop(), host: { holdSends: true } });
  const announced = [];
  const stop = onChange('run', (detail) => announced.push(Object.keys(detail)[0]));
  const running = startRun({ colId: 'c', delayMs: 60_000 });
  await new Promise((done) => setImmediate(done));
  assert.equal(isRunning(), true);
  fake.answerSend(answer(200, { token: 'x' }));
  // The delay before the second send is waiting now; Cancel ends it without another send.
  while (store.run.results.length === 0) await new Promise((done) => setImmediate(done));
  await cancelRun();
  const run = await running;
  stop();
  assert.deepEqual([run.ended, sends().length, run.results.length], ['cancelled', 1, 1]);
  assert.deepEqual(announced, ['started', 'result', 'ended']);

  resetPage({ workspace: shop(), host: { holdSends: true } });
  const second = startRun({ colId: 'c' });
  while (sends().length === 0) await new Promise((done) => setImmediate(done));
  await cancelRun();
  const cancelled = await second;
  assert.deepEqual([cancelled.ended, sends().length, cancelled.results[0].error], ['cancelled', 1, 'cancelled']);
  assert.equal(JSON.parse(loggedLines()[0]).error.message, 'cancelled', 'the cancelled send is logged as any failed send');
});

test('results are exported as JSON and JUnit where the user chooses, and a result opens its answer', async () => {
  resetPage({ workspace: shop(), host: { holdSends: false, answerFor: server, saveAnswer: '/out/results.file' } });
  await startRun({ colId: 'c', requestIds: ['me'] });
  for (const [format, starts] of [['json', '{'], ['junit', '<?xml']]) {
    fake.calls.length = 0;
    assert.deepEqual(await exportRun(format), { path: '/out/results.file' });
    const write = fake.calls.find((call) => call.name === 'write_data');
    assert.ok(write.args.content.startsWith(starts), format);
    const dialog = fake.calls.find((call) => call.name === 'dialog.save' || call.kind === 'dialog');
    assert.ok(dialog, 'asked where');
  }
  const [result] = store.run.results;
  openResult(result);
  assert.equal(store.activeTabRecord.reqId, 'me');
  assert.deepEqual([store.activeTabRecord.response.statusHtml, store.activeTabRecord.response.outcome.checks.length], ['401 ', 2]);
});
