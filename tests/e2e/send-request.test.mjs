import assert from 'node:assert/strict';
import { test } from 'node:test';
import { createServer } from 'node:http';
import { shareOneApp } from './support/shared-app.mjs';

const seen = [];

const server = createServer((request, response) => {
  let body = '';
  request.on('data', (chunk) => { body += chunk; });
  request.on('end', () => {
    seen.push({ method: request.method, url: request.url, headers: request.headers, body });
    response.writeHead(201, 'Made It', { 'content-type': 'application/json; charset=utf-8', 'x-trace': 'abc' });
    response.end(JSON.stringify({ created: true, name: 'café' }));
  });
});
const shared = shareOneApp({ server });

test('send_request goes out from the host and its answer reaches the page', async () => {
  const url = `http://127.0.0.1:${server.address().port}/users?page=2`;
  const answer = await shared.app.invoke('send_request', { opts: {
    method: 'post', url, headers: { 'Content-Type': 'application/json', 'X-Custom': 'yes' }, body: '{"a":1}',
  } });
  assert.equal(answer.ok, true, answer.error);
  const { status, status_text: statusText, headers, body, elapsed_ms: elapsed } = answer.value;
  // WebDriver does not keep member order when it serialises, so ask the page for it.
  const order = await shared.app.execute(`return window.__KORVANE__.core.invoke('send_request', { opts: {
    method: 'GET', url: arguments[0], headers: {} } }).then(Object.keys);`, [url]);
  // The five members keep their order; where the time went, the protocol, every header field
  // as it came and the body's bytes as received follow them.
  assert.deepEqual(order, ['status', 'status_text', 'headers', 'body', 'elapsed_ms', 'timings', 'http_version', 'header_list', 'wire_bytes']);
  assert.equal(status, 201);
  assert.equal(statusText, 'Created');
  assert.equal(headers['x-trace'], 'abc');
  assert.deepEqual(JSON.parse(body), { created: true, name: 'café' });
  assert.ok(Number.isInteger(elapsed) && elapsed >= 0);

  const [request] = seen.filter((entry) => entry.method === 'POST');
  assert.equal(request.method, 'POST');
  assert.equal(request.url, '/users?page=2');
  assert.equal(request.headers['x-custom'], 'yes');
  assert.equal(request.headers.accept, '*/*');
  assert.equal(request.headers['user-agent'], undefined);
  assert.equal(request.body, '{"a":1}');
});

test('send_request failures reach the page as plain strings', async () => {
  const cases = [
    [{ method: '', url: 'http://127.0.0.1:1/', headers: {} }, 'invalid HTTP method'],
    [{ method: 'GET', url: '/users/1', headers: {} }, /^builder error for url \(\/users\/1\): relative URL without a base/],
    [{ method: 'GET', headers: {} }, 'invalid args `opts` for command `send_request`: missing field `url`'],
  ];
  for (const [opts, expected] of cases) {
    const answer = await shared.app.invoke('send_request', { opts });
    assert.equal(answer.ok, false);
    assert.equal(answer.type, 'string');
    if (expected instanceof RegExp) assert.match(answer.error, expected);
    else assert.equal(answer.error, expected);
  }
});
