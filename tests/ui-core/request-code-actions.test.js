import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fake, resetPage, request, workspaceOf, collection } from './support/page.js';
import { store, onChange } from '../../ui/js/store.js';
import { loadRequest } from '../../ui/js/actions/tabs.js';
import { sendRequest } from '../../ui/js/actions/send.js';
import { activeRequestCode, loggedRequestCode, pasteCurlCommand, NO_URL_MESSAGE, NOT_KEPT_MESSAGE } from '../../ui/js/actions/request-code.js';
import { writeLog } from '../../ui/js/actions/console.js';

// A request with a relative URL, a variable and an inherited Basic credential.
function shop() {
  const req = request('r', 'Order', {
    method: 'POST', url: 'orders/{{id}}', headers: [{ k: 'X-Trace', v: 't-1' }], body: '{"qty":1}', bodyType: 'json',
    auth: { type: 'inherit' },
  });
  const workspace = workspaceOf(collection('c', [req], { baseUrl: 'https://shop.test/v1', colAuth: { type: 'basic', user: 'ann', pass: 's3cret' } }));
  workspace.environments = [{ id: 'e', name: 'Local', vars: [{ k: 'id', v: '42' }] }];
  workspace.activeEnvId = 'e';
  return workspace;
}

function draftAnnouncements(fn) {
  const seen = [];
  const stop = onChange('draft', (detail) => seen.push(detail));
  try {
    return { result: fn(), seen };
  } finally {
    stop();
  }
}

test('the active request is copied as a send would send it: base URL, variables and inherited auth, masked unless asked', () => {
  resetPage({ workspace: shop() });
  loadRequest('r');
  const masked = activeRequestCode('curl-bash').text;
  assert.equal(masked, [
    "curl 'https://shop.test/v1/orders/42' \\",
    "  -H 'User-Agent: Korvane/1.0' \\",
    "  -H 'Accept: */*' \\",
    "  -H 'Connection: keep-alive' \\",
    "  -H 'X-Trace: t-1' \\",
    "  -H 'Authorization: ********' \\",
    "  -H 'Content-Type: application/json' \\",
    "  --data-raw '{\"qty\":1}'",
  ].join('\n'));
  assert.match(activeRequestCode('curl-bash', { secrets: true }).text, /-u 'ann:s3cret'/);
  assert.match(activeRequestCode('python').text, /"Authorization": "\*\*\*\*\*\*\*\*"/);
  assert.doesNotMatch(activeRequestCode('curl-cmd').text, /s3cret/);
});

test('a request without a URL, or no open request, has nothing to copy', () => {
  resetPage({ workspace: workspaceOf(collection('c', [request('r', 'R', { url: '  ' })])) });
  assert.deepEqual(activeRequestCode('curl-bash'), { error: NO_URL_MESSAGE });
  loadRequest('r');
  assert.deepEqual(activeRequestCode('curl-bash'), { error: NO_URL_MESSAGE });
});

test('a console entry is copied as exactly what was sent, even after the request changed', async () => {
  resetPage({ workspace: shop() });
  loadRequest('r');
  await sendRequest();
  const sent = fake.calls.find((call) => call.name === 'send_request').args.opts;
  store.current.body = '{"qty":2}';
  const [entry] = store.consoleLogs;
  const copied = loggedRequestCode(entry, 'curl-bash', { secrets: true }).text;
  assert.match(copied, /--data-raw '\{"qty":1\}'/);
  assert.match(copied, /-u 'ann:s3cret'/);
  assert.equal(sent.headers.Authorization, `Basic ${btoa('ann:s3cret')}`);
  assert.match(loggedRequestCode(entry, 'fetch').text, /"Authorization": "\*\*\*\*\*\*\*\*"/);
  const oauth = await writeLog({ level: 'info', type: 'oauth', tokenUrl: 'https://t.test' });
  assert.deepEqual(loggedRequestCode(oauth, 'curl-bash'), { error: NOT_KEPT_MESSAGE });
});

test('a pasted command fills the working copy and is announced; the auth record keeps its other fields', () => {
  resetPage({ workspace: shop() });
  loadRequest('r');
  store.current.auth = { ...store.current.auth, type: 'bearer', token: 'kept' };
  const { result, seen } = draftAnnouncements(() => pasteCurlCommand("curl -k 'https://api.test/items?page=2' -u bob:pw -H 'X-A: 1'"));
  assert.deepEqual(result, { notes: ['Left out, as they change how curl connects or what it prints: -k.'] });
  assert.deepEqual(seen, [{ field: 'request' }]);
  const { method, url, params, headers, body, bodyType, formData, auth, name } = store.current;
  assert.deepEqual({ method, url, params, headers, body, bodyType, formData }, {
    method: 'GET', url: 'https://api.test/items?page=2', params: [{ k: 'page', v: '2', enabled: true }],
    headers: [{ k: 'X-A', v: '1', enabled: true }], body: '', bodyType: 'none', formData: [],
  });
  assert.deepEqual([auth.type, auth.user, auth.pass, auth.token], ['basic', 'bob', 'pw', 'kept']);
  assert.equal(name, 'Order', 'the name is the request\'s own');
  assert.equal(store.state.collections[0].requests[0].url, 'https://api.test/items?page=2', 'the paste is committed');

  pasteCurlCommand('curl https://api.test/plain');
  assert.equal(store.current.auth.type, 'none', 'a command without credentials sends none');
});

test('a command that cannot be read changes nothing and says why', () => {
  resetPage({ workspace: shop() });
  loadRequest('r');
  const before = structuredClone(store.current);
  for (const [text, message] of [["curl 'https://x", /closing quote/], ['curl -s', /no URL/], ['wget https://x', /not a curl command/]]) {
    const { result, seen } = draftAnnouncements(() => pasteCurlCommand(text));
    assert.match(result.error, message, text);
    assert.deepEqual(seen, [], text);
    assert.deepEqual(store.current, before, text);
  }
  resetPage({ workspace: shop() });
  assert.deepEqual(pasteCurlCommand('curl https://x'), { error: 'No request is open.' });
});
