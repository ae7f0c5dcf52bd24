import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fake, resetPage, request, collection } from './support/page.js';
import { store } from '../../ui/js/store.js';
import { loadRequest } from '../../ui/js/actions/tabs.js';
import { sendRequest } from '../../ui/js/actions/send.js';
import { CREDENTIAL_MASK, consoleRow } from '../../ui/js/core/log-entry.js';

const loggedEntries = () => fake.calls.filter((call) => call.name === 'append_log').map((call) => JSON.parse(call.args.line));

const LOGIN_ANSWER = { status: 200, status_text: 'OK', headers: { 'X-Session': 's-1' }, body: '{"token":"t0k3n","user":{"id":5}}', elapsed_ms: 3 };

function workspace({ activeEnvId = 'e', environments = [{ id: 'e', name: 'Local', vars: [{ k: 'token', v: 'old' }] }] } = {}) {
  const login = request('login', 'Login', {
    checks: [
      { enabled: true, on: 'status', target: '', op: 'in', value: '200-299', all: false },
      { enabled: true, on: 'json', target: '$.token', op: 'exists', value: '', all: false },
      { enabled: true, on: 'json', target: '$.user.id', op: 'eq', value: '6', all: false },
      { on: 'cookie', target: 'sid', op: 'exists', value: '', future: 'kept' },
    ],
    captures: [
      { enabled: true, var: 'token', from: 'json', target: '$.token', scope: 'environment' },
      { enabled: true, var: 'session', from: 'header', target: 'x-session', scope: 'collection' },
      { enabled: true, var: 'missing', from: 'regex', target: 'nope(\\d+)', scope: 'environment' },
    ],
  });
  const me = request('me', 'Me', { auth: { type: 'bearer', token: '{{token}}' } });
  return { collections: [collection('c', [login, me], { name: 'Shop' })], environments, activeEnvId };
}

test('a send runs its checks and captures: the log and the tab hold verdicts, the variables take the values', async () => {
  resetPage({ workspace: workspace(), host: { sendAnswer: LOGIN_ANSWER } });
  loadRequest('login');
  await sendRequest();

  const [entry] = loggedEntries();
  assert.equal(entry.level, 'info', 'failed checks leave the level to the status');
  assert.deepEqual(entry.checks, [
    { name: 'status in 200-299', passed: true, actual: '200' },
    { name: 'json $.token exists', passed: true, actual: CREDENTIAL_MASK },
    { name: 'json $.user.id equals 6', passed: false, actual: '5' },
    { name: 'cookie sid exists', passed: false, actual: null },
  ]);
  assert.deepEqual(entry.captures, [
    { variable: 'token', value: CREDENTIAL_MASK },
    { variable: 'session', value: 's-1' },
    { variable: 'missing', value: null },
  ]);
  assert.ok(!JSON.stringify(store.consoleLogs).includes('t0k3n'), 'the token used as a bearer credential never shows');
  assert.deepEqual(store.state.environments.map((env) => [env.name, env.vars]), [
    ['Local', [{ k: 'token', v: 't0k3n' }]],
    ['Shop vars', [{ k: 'session', v: 's-1' }]],
  ]);
  const { outcome } = store.activeTabRecord.response;
  assert.equal(outcome.captures[2].problem, 'no match');
  const row = consoleRow(store.consoleLogs[0]);
  assert.deepEqual(row.summary.find((part) => part.text.endsWith('checks')), { role: 'status', text: '2/4 checks', statusClass: 'res-err' });
  assert.deepEqual(row.sections.filter((part) => ['Checks', 'Captures'].includes(part.title)).map((part) => part.lines.map((l) => `${l.key} → ${l.value}`)), [
    ['✓ status in 200-299 → 200', `✓ json $.token exists → ${CREDENTIAL_MASK}`, '✕ json $.user.id equals 6 → 5', '✕ cookie sid exists → —'],
    [`{{token}} → ${CREDENTIAL_MASK}`, '{{session}} → s-1', '{{missing}} → nothing found'],
  ]);
  assert.equal(store.state.collections[0].requests[0].checks[3].future, 'kept', 'an unknown row is kept as it was');
});

test('without an active environment an environment capture sets nothing and says so; a failed answer captures nothing', async () => {
  resetPage({ workspace: workspace({ activeEnvId: null }), host: { sendAnswer: LOGIN_ANSWER } });
  loadRequest('login');
  await sendRequest();
  const { outcome } = store.activeTabRecord.response;
  assert.deepEqual(outcome.captures.map((c) => c.problem ?? null), ['no active environment: nothing set', null, 'no match']);
  assert.deepEqual(store.state.environments[0].vars, [{ k: 'token', v: 'old' }]);

  resetPage({ workspace: workspace(), host: { sendAnswer: { ...LOGIN_ANSWER, status: 401 } } });
  loadRequest('login');
  await sendRequest();
  assert.deepEqual(store.state.environments.map((env) => env.vars), [[{ k: 'token', v: 'old' }]]);
  assert.equal(loggedEntries()[0].captures, undefined);
});

test('a request without checks or captures logs the entry it always did', async () => {
  resetPage({ workspace: workspace(), host: { sendAnswer: LOGIN_ANSWER } });
  loadRequest('me');
  await sendRequest();
  assert.deepEqual(Object.keys(loggedEntries()[0]), ['ts', 'level', 'request', 'vars', 'response']);
});
