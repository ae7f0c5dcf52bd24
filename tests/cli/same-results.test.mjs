// The JSON results of `korvane run` are those the in-app runner exports for the same run, apart
// from times: the page's runner (its actions over a host that sends with fetch) and the binary
// both run one collection against the same loopback server.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { resetPage } from '../ui-core/support/page.js';
import { startRun } from '../../ui/js/actions/runner.js';
import { resultsJson } from '../../ui/js/core/run-results.js';
import { korvaneRun, shopWorkspace, setBase } from './run-fixture.mjs';

let issued = 0;
const server = createServer((req, res) => {
  req.resume();
  req.on('end', () => {
    const path = new URL(req.url, 'http://x').pathname;
    let status = 200;
    let body = { count: 3 };
    if (path === '/login') body = { token: `tok-${(issued += 1)}` };
    else if (path === '/me') [status, body] = req.headers.authorization === `Bearer tok-${issued}` ? [200, { name: 'Ada' }] : [401, { error: 'no token' }];
    res.writeHead(status, { 'content-type': 'application/json', 'x-served': String(issued) });
    res.end(JSON.stringify(body));
  });
});
let dir = '';

before(async () => {
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  setBase(`http://127.0.0.1:${server.address().port}`);
  dir = mkdtempSync(join(tmpdir(), 'korvane-same-'));
});

after(() => {
  server.close();
  rmSync(dir, { recursive: true, force: true });
});

// The host's send_request answer, made from what fetch got.
async function fetchAnswer(opts) {
  const response = await fetch(opts.url, { method: opts.method, headers: opts.headers, body: opts.body ?? undefined });
  const body = await response.text();
  const headerList = [...response.headers];
  return { status: response.status, status_text: response.statusText, headers: Object.fromEntries(headerList), header_list: headerList, body, elapsed_ms: 1 };
}

function withoutTimes(documentText) {
  const document = JSON.parse(documentText);
  document.startedAt = 'T';
  document.durationMs = 0;
  for (const result of document.results) result.elapsed_ms = 0;
  return document;
}

test('the JSON results equal the in-app runner\'s export of the same run, apart from times', async () => {
  const workspace = shopWorkspace();
  workspace.activeEnvId = 'local';
  const data = join(dir, 'data.json');
  writeFileSync(data, JSON.stringify(workspace));

  resetPage({ workspace: shopWorkspace(), host: { holdSends: false, answerFor: fetchAnswer } });
  const { store } = await import('../../ui/js/store.js');
  store.state.activeEnvId = 'local';
  const inApp = await startRun({ colId: 'shop' });

  const { status, stdout } = await korvaneRun([data, '--collection', 'Shop', '--reporter', 'json', '--no-log']);
  assert.equal(status, 1);
  const fromApp = withoutTimes(resultsJson(inApp));
  assert.deepEqual(withoutTimes(stdout), fromApp);
  assert.deepEqual(fromApp.results.map((result) => [result.name, result.status, result.checks.map((check) => check.passed)]),
    [['Login', 200, [true]], ['Me', 200, [true, true]], ['Orders', 200, [false]]]);
});
