import { test } from 'node:test';
import assert from 'node:assert/strict';
import { runCollection, runRequestIds } from '../../ui/js/core/collection-run.js';
import { responseRecord } from '../../ui/js/core/response.js';

function answer(status, body) {
  return { status, status_text: 'X', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body), elapsed_ms: 3 };
}

function request(id, extra = {}) {
  return { id, name: id, method: 'GET', url: `http://127.0.0.1/${id}`, params: [], headers: [], body: '', bodyType: 'json', formData: [], auth: { type: 'none' }, ...extra };
}

// login captures a token into the active environment; me needs it; orders has a check that
// fails on purpose unless the server says otherwise.
function workspace() {
  const login = request('login', { captures: [{ var: 'token', from: 'json', target: '$.token', scope: 'environment' }] });
  const me = request('me', {
    auth: { type: 'bearer', token: '{{token}}' },
    checks: [{ on: 'status', op: 'eq', value: '200' }],
  });
  const orders = request('orders', { checks: [{ on: 'json', target: '$.count', op: 'eq', value: '2' }] });
  return {
    collections: [{ id: 'c', name: 'Shop', baseUrl: '', requests: [login, me, orders] }],
    environments: [{ id: 'e', name: 'Local', vars: [] }],
    activeEnvId: 'e',
  };
}

// Effects over a scripted server: `fail` names the requests whose send fails.
function effects({ fail = [], cancelAfter = Infinity } = {}) {
  const seen = { sends: [], logs: [], pauses: [], captured: 0 };
  let issued = 0;
  const server = (opts) => {
    const path = new URL(opts.url).pathname;
    if (path === '/login') return answer(200, { token: `t${issued}` });
    if (path === '/me') return answer(opts.headers.Authorization?.startsWith('Bearer t') ? 200 : 401, {});
    return answer(200, { count: 3 });
  };
  return {
    seen,
    send: async (request, composed) => {
      issued += 1;
      seen.sends.push({ id: request.id, auth: composed.opts.headers.Authorization ?? null });
      if (fail.includes(request.id)) throw new Error('could not connect: refused');
      const got = server(composed.opts);
      return { answer: got, record: responseRecord(got) };
    },
    log: async (members) => { seen.logs.push(members); },
    pause: async (ms) => { seen.pauses.push(ms); },
    isCancelled: () => seen.sends.length >= cancelAfter,
    captured: () => { seen.captured += 1; },
  };
}

test('the capture chain carries a token from one send to the next, through every iteration', async () => {
  const ws = workspace();
  const fx = effects();
  const run = await runCollection({ workspace: ws, collection: ws.collections[0], ids: ['login', 'me'], iterations: 2, delayMs: 5, effects: fx });
  assert.deepEqual(fx.seen.sends, [
    { id: 'login', auth: null }, { id: 'me', auth: 'Bearer t1' }, { id: 'login', auth: null }, { id: 'me', auth: 'Bearer t3' },
  ]);
  assert.deepEqual(run.results.map((r) => [r.iteration, r.name, r.status, r.checks.map((c) => c.passed)]), [
    [1, 'login', 200, []], [1, 'me', 200, [true]], [2, 'login', 200, []], [2, 'me', 200, [true]],
  ]);
  assert.deepEqual(ws.environments[0].vars, [{ k: 'token', v: 't3' }]);
  assert.equal(fx.seen.captured, 2);
  assert.deepEqual(fx.seen.pauses, [5, 5, 5], 'a delay between sends, none before the first');
  assert.equal(fx.seen.logs.length, 4);
  assert.equal(run.ended, 'completed');
  assert.equal(run.planned, 4);
});

test('a failed check or send stops the run only when asked to; a failed send is a row with its error', async () => {
  const cases = [
    { name: 'failed check, carry on', fail: [], stop: false, sent: ['login', 'orders', 'me'], ended: 'completed' },
    { name: 'failed check, stop', fail: [], stop: true, sent: ['login', 'orders'], ended: 'stopped' },
    { name: 'failed send, carry on', fail: ['login'], stop: false, sent: ['login', 'orders', 'me'], ended: 'completed' },
    { name: 'failed send, stop', fail: ['login'], stop: true, sent: ['login'], ended: 'stopped' },
  ];
  for (const { name, fail, stop, sent, ended } of cases) {
    const ws = workspace();
    const fx = effects({ fail });
    const run = await runCollection({ workspace: ws, collection: ws.collections[0], ids: ['login', 'orders', 'me'], stopOnFailure: stop, effects: fx });
    assert.deepEqual([fx.seen.sends.map((s) => s.id), run.ended], [sent, ended], name);
    assert.equal(fx.seen.logs.length, sent.length, name);
    if (fail.length > 0) {
      assert.deepEqual(run.results[0], {
        iteration: 1, requestId: 'login', name: 'login', method: 'GET', url: 'http://127.0.0.1/login',
        status: null, statusText: '', elapsed_ms: 0, size: '', error: fx.seen.logs[0].error.message, checks: [], captures: [],
      }, name);
      assert.match(run.results[0].error, /refused/, name);
    }
  }
});

test('cancelling ends the run before the next send; unknown ids are left out', async () => {
  const ws = workspace();
  const fx = effects({ cancelAfter: 1 });
  const run = await runCollection({ workspace: ws, collection: ws.collections[0], ids: ['login', 'me'], effects: fx });
  assert.deepEqual([fx.seen.sends.length, run.results.length, run.ended], [1, 1, 'cancelled']);
  assert.deepEqual(runRequestIds(ws.collections[0], ['me', 'gone', 'login']), ['me', 'login']);
  assert.deepEqual(runRequestIds(ws.collections[0]), ['login', 'me', 'orders']);
});

test('WebSocket requests are left out of a run, by their kind or their URL', () => {
  const collection = { requests: [
    { id: 'a', url: 'http://x.test/' }, { id: 'b', url: 'ws://x.test/chat', kind: 'websocket' },
    { id: 'c', url: 'WSS://x.test/feed' }, { id: 'd', url: '{{base}}/z', kind: 'websocket' }, { id: 'e', url: 'https://x.test/ws' },
  ] };
  assert.deepEqual(runRequestIds(collection), ['a', 'e']);
  assert.deepEqual(runRequestIds(collection, ['b', 'e', 'a']), ['e', 'a']);
});

test('the optional step before composing can fill in what the composition reads', async () => {
  const ws = workspace();
  ws.collections[0].requests[1].auth = { type: 'bearer', token: '' };
  const fx = effects();
  fx.beforeCompose = async ({ auth }) => {
    if (auth.type === 'bearer' && !auth.token) auth.token = 'tFetched';
  };
  await runCollection({ workspace: ws, collection: ws.collections[0], ids: ['me'], effects: fx });
  assert.deepEqual(fx.seen.sends, [{ id: 'me', auth: 'Bearer tFetched' }]);
});
