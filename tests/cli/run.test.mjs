// `korvane run` on the real binary without a display, against a scripted server on loopback:
// exit statuses, the terminal table, JUnit files valid against both schemas, JSON results
// equal to what the in-app runner exports for the same run, the daily log and the shard option.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdtempSync, writeFileSync, readFileSync, rmSync, copyFileSync, readdirSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { BINARY, korvaneRun, shopWorkspace, setBase } from './run-fixture.mjs';

const SCHEMAS = ['JUnit.xsd', 'junit-10.xsd'].map((name) => new URL(`../fixtures/junit/${name}`, import.meta.url).pathname);

// The server: a login that hands out numbered tokens, a profile that wants one, orders whose
// count a check expects wrongly, and an item list that echoes the environment's marker.
let issued = 0;
const seen = [];
function answer(req, body) {
  const path = new URL(req.url, 'http://x').pathname;
  seen.push({ method: req.method, path, authorization: req.headers.authorization ?? null, body });
  if (path === '/login' && req.method === 'POST') return [200, { token: `tok-${(issued += 1)}` }];
  if (path === '/me') return req.headers.authorization?.startsWith('Bearer tok-') ? [200, { name: 'Ada' }] : [401, { error: 'no token' }];
  if (path === '/orders') return [200, { count: 3 }];
  if (path === '/token') {
    const form = new URLSearchParams(body);
    return form.get('grant_type') === 'client_credentials' && form.get('client_secret') === 's3cret'
      ? [200, { access_token: `oa-${(issued += 1)}`, expires_in: 3600 }] : [401, { error: 'invalid_client' }];
  }
  if (path === '/secure') return req.headers.authorization?.startsWith('Bearer oa-') ? [200, {}] : [401, {}];
  if (path === '/items') return [200, { items: [1, 2], marker: new URL(req.url, 'http://x').searchParams.get('m') }];
  return [404, {}];
}

const server = createServer((req, res) => {
  // Never answered: the client's time-out ends it (the server closes it at the end).
  if (req.url.startsWith('/held')) return;
  const chunks = [];
  req.on('data', (chunk) => chunks.push(chunk));
  req.on('end', () => {
    const [status, body] = answer(req, Buffer.concat(chunks).toString());
    res.writeHead(status, { 'content-type': 'application/json' });
    res.end(JSON.stringify(body));
  });
});
let closedPort = 0;
let dir = '';

before(async () => {
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  setBase(`http://127.0.0.1:${server.address().port}`);
  // A port that was just free and is closed again: nothing listens there.
  const probe = createServer();
  await new Promise((done) => probe.listen(0, '127.0.0.1', done));
  closedPort = probe.address().port;
  await new Promise((done) => probe.close(done));
  dir = mkdtempSync(join(tmpdir(), 'korvane-run-'));
});

after(() => {
  server.closeAllConnections();
  server.close();
  rmSync(dir, { recursive: true, force: true });
});

function writeJson(name, value) {
  const path = join(dir, name);
  writeFileSync(path, typeof value === 'string' || Buffer.isBuffer(value) ? value : JSON.stringify(value));
  return path;
}

function validJunit(path) {
  for (const schema of SCHEMAS) execFileSync('xmllint', ['--noout', '--schema', schema, path], { stdio: 'pipe' });
}

test('two collections with an environment, a capture chain and a failing check: exit 1, a table, valid JUnit', async () => {
  const data = writeJson('shop.json', shopWorkspace());
  const junit = join(dir, 'shop.xml');
  const json = join(dir, 'shop-results.json');
  seen.length = 0;
  const { status, stdout, stderr } = await korvaneRun([data, '--env', 'Local', '--out-junit', junit, '--out-json', json, '--no-log'], { env: { NO_COLOR: '' } });
  assert.equal(stderr, '');
  assert.equal(status, 1, stdout);
  assert.deepEqual(seen.map((entry) => `${entry.method} ${entry.path}`), ['POST /login', 'GET /me', 'GET /orders', 'GET /items']);
  assert.equal(seen[1].authorization, `Bearer tok-${issued}`, 'the captured token is sent by the next request');
  assert.equal(seen[0].body, '{"user":"ada"}');
  const lines = stdout.split('\n');
  assert.match(stdout, /^▶ Shop$/m);
  assert.match(lines.find((line) => line.includes('Me')), /^✓ GET +Me +200 OK +\d+ ms +\d+ B +2\/2 checks$/);
  assert.match(lines.find((line) => line.includes('Orders')), /^✕ GET +Orders +200 OK .* 0\/1 checks$/);
  assert.match(stdout, /^ {4}✕ json \$\.count equals 2: 3$/m);
  assert.match(stdout, /^Completed: 3 requests, 3\/4 checks passed, in [\d.]+ s$/m);
  assert.doesNotMatch(stdout, /\u001b\[/, 'no colours on a pipe');

  validJunit(junit);
  const xml = readFileSync(junit, 'utf8');
  assert.deepEqual([...xml.matchAll(/<testsuite name="([^"]+)"[^>]* tests="(\d+)" failures="(\d+)" errors="(\d+)"/g)].map((m) => m.slice(1)),
    [['Shop', '3', '1', '0'], ['Catalog', '1', '0', '0']]);
  const results = JSON.parse(readFileSync(json, 'utf8'));
  assert.deepEqual(results.map((run) => [run.collection, run.summary.requests, run.summary.failed]), [['Shop', 3, 1], ['Catalog', 1, 0]]);
});

test('a send that fails (a closed port, a time-out given on the command line): exit 2, the error in the table and as a JUnit error', async () => {
  const cases = [
    { name: 'closed port', base: () => `http://127.0.0.1:${closedPort}`, args: [], error: /could not connect|refused/i },
    { name: 'time-out', base: () => `${shopWorkspace().environments[1].vars[0].v}/held`, args: ['--timeout-ms', '300'], error: /timed out after 300 ms/ },
  ];
  for (const { name, base: baseOf, args, error } of cases) {
    const workspace = shopWorkspace();
    workspace.environments[1].vars[0].v = baseOf();
    const data = writeJson(`failed-${name}.json`, workspace);
    const junit = join(dir, `failed-${name}.xml`);
    const { status, stdout } = await korvaneRun([data, '--env', 'local', '--collection', 'Catalog', '--out-junit', junit, '--no-log', ...args]);
    assert.equal(status, 2, `${name}\n${stdout}`);
    assert.match(stdout, /^✕ GET +Items +ERROR/m, name);
    assert.match(stdout, error, name);
    validJunit(junit);
    assert.match(readFileSync(junit, 'utf8'), /<error type="send" message="[^"]+">/, name);
  }
});

test('a proxy password the secret store does not hold fails the send that needs it, naming what is missing', async () => {
  const workspace = shopWorkspace();
  workspace.settings = { proxy: { mode: 'manual', url: 'http://127.0.0.1:9', user: 'ann' } };
  const data = writeJson('proxy-secret.json', workspace);
  // No session bus, so no secret store answers.
  const { status, stdout } = await korvaneRun([data, '--env', 'local', '--collection', 'Catalog', '--no-log'],
    { env: { DBUS_SESSION_BUS_ADDRESS: 'unix:path=/dev/null/no-session-bus' } });
  assert.equal(status, 2, stdout);
  assert.match(stdout, /Password of ann for the proxy http:\/\/127\.0\.0\.1:9: not in the desktop's secret store/);
});

test('bad usage and unreadable data files: exit 3 and one line naming what is wrong', async () => {
  const good = writeJson('good.json', shopWorkspace());
  const cases = [
    [[], /no data file given/],
    [[good, '--colour'], /unknown option "--colour"/],
    [[good, '--iterations', 'many'], /--iterations wants a whole number/],
    [[good, '--env', 'Prod'], /no environment "Prod"/],
    [[good, '--collection', 'Nope'], /no collection "Nope"/],
    [[join(dir, 'missing.json')], /cannot read the data file ".*missing\.json"/],
    [[writeJson('broken.json', '{"collections": [')], /is not a data file Korvane can read/],
    [[writeJson('other.json', { hello: 'world' })], /is not a data file Korvane can read: Not a workspace file/],
    [[writeJson('latin1.json', Buffer.from([0x7b, 0xe9, 0x7d]))], /cannot read the data file/],
    [[good, '--no-log', '--out-json', join(good, 'r.json'), '--collection', 'Catalog', '--env', 'Local'], /cannot write ".*r\.json"/],
  ];
  for (const [args, message] of cases) {
    const { status, stdout, stderr } = await korvaneRun(args);
    const name = args.join(' ');
    assert.equal(status, 3, name);
    assert.match(stderr, /^korvane run: [^\n]+\n$/, `${name}: one line`);
    assert.match(stderr, message, name);
    if (!args.includes('--out-json')) assert.equal(stdout, '', name);
  }
});

test('--help documents every option; korvane --help lists run', async () => {
  const { status, stdout } = await korvaneRun(['--help']);
  assert.equal(status, 0);
  for (const option of ['--collection', '--env', '--var', '--iterations', '--delay-ms', '--timeout-ms', '--bail', '--shard', '--reporter', '--out-json', '--out-junit', '--no-log']) {
    assert.match(stdout, new RegExp(`^  ${option}\\b`, 'm'), option);
  }
  const top = execFileSync(BINARY, ['--help'], { encoding: 'utf8' });
  assert.match(top, /^ {2}run\b/m);
});

test('the shards of a run cover every request once, in order, each writing its own JUnit file', async () => {
  const data = writeJson('shards.json', shopWorkspace());
  const sent = [];
  for (const shard of ['1/3', '2/3', '3/3']) {
    seen.length = 0;
    const junit = join(dir, `shard-${shard[0]}.xml`);
    const { status } = await korvaneRun([data, '--env', 'Local', '--shard', shard, '--out-junit', junit, '--no-log', '--reporter', 'json']);
    assert.ok([0, 1].includes(status), shard);
    validJunit(junit);
    sent.push(seen.map((entry) => entry.path));
  }
  assert.deepEqual(sent, [['/login', '/me'], ['/orders'], ['/items']]);
  // The second slice starts without the token the first captured: captures flow within a slice.
});

test('--var, --iterations, --bail and the daily log', async () => {
  // A copy of the binary in a folder of its own, so that its daily log lands beside it.
  const home = mkdtempSync(join(dir, 'bin-'));
  const binary = join(home, 'korvane');
  copyFileSync(BINARY, binary);
  execFileSync('chmod', ['+x', binary]);
  const data = writeJson('vars.json', shopWorkspace());
  const cases = [
    { args: ['--collection', 'Catalog', '--var', 'marker=local', '--iterations', '2'], status: 0, sent: ['/items', '/items'], logged: 2 },
    { args: ['--collection', 'Shop', '--bail', '--no-log'], status: 1, sent: ['/login', '/me', '/orders'], logged: 0 },
    { args: ['--collection', 'Shop', '--var', 'token=forged', '--bail'], status: 1, sent: ['/login', '/me', '/orders'], logged: 3 },
    { args: ['--collection', 'Catalog', '--collection', 'Shop', '--var', 'marker=x', '--bail'], status: 1, sent: ['/items'], logged: 1 },
  ];
  for (const { args, status, sent, logged } of cases) {
    rmSync(join(home, 'logs'), { recursive: true, force: true });
    seen.length = 0;
    const { status: got, stdout } = await korvaneRun([data, '--env', 'Local', ...args], { binary });
    const name = args.join(' ');
    assert.equal(got, status, `${name}\n${stdout}`);
    assert.deepEqual(seen.map((entry) => entry.path), sent, name);
    const files = existsSync(join(home, 'logs')) ? readdirSync(join(home, 'logs')) : [];
    const lines = files.flatMap((file) => readFileSync(join(home, 'logs', file), 'utf8').split('\n').filter(Boolean));
    assert.equal(lines.length, logged, name);
    for (const line of lines) assert.doesNotMatch(line, /tok-\d/, 'a captured token never reaches the log');
  }
});

test('an OAuth2 client-credentials auth without a token gets one before its first request, once', async () => {
  const oauth = (secret) => ({
    type: 'bearer', token: '', oauthMode: 'oauth2', oauthTokenUrl: '{{base}}/token', oauthClientId: 'korvane',
    oauthClientSecret: secret, oauthGrantType: 'client_credentials', oauthTokenField: 'access_token', oauthCredMethod: 'body',
  });
  const cases = [
    { secret: 's3cret', status: 0, sent: ['/token', '/secure', '/secure'], stderr: /^$/ },
    { secret: 'wrong', status: 1, sent: ['/token', '/secure', '/secure'], stderr: /OAuth2 token not fetched from .*\/token: invalid_client/ },
  ];
  for (const { secret, status, sent, stderr } of cases) {
    const workspace = shopWorkspace();
    workspace.collections = [{
      id: 'secure', name: 'Secure', open: true, baseUrl: '{{base}}', colAuth: oauth(secret),
      requests: ['One', 'Two'].map((name) => ({
        id: name, name, method: 'GET', url: '/secure', params: [], headers: [], body: '', bodyType: 'json', formData: [],
        auth: { type: 'inherit' }, checks: [{ on: 'status', op: 'eq', value: '200' }],
      })),
    }];
    const data = writeJson(`oauth-${secret}.json`, workspace);
    seen.length = 0;
    const { status: got, stdout, stderr: errors } = await korvaneRun([data, '--env', 'Local', '--no-log']);
    assert.equal(got, status, `${secret}\n${stdout}${errors}`);
    assert.deepEqual(seen.map((entry) => entry.path), sent, secret);
    assert.match(errors, stderr, secret);
    const bearer = seen.slice(1).map((entry) => entry.authorization);
    assert.deepEqual(bearer, status === 0 ? [`Bearer oa-${issued}`, `Bearer oa-${issued}`] : [null, null], secret);
  }
});

test('colours on a terminal, none with NO_COLOR set', async () => {
  const data = writeJson('colours.json', shopWorkspace());
  // `script` gives the binary a terminal of its own and copies what it writes.
  const cases = [[{ NO_COLOR: '' }, true], [{ NO_COLOR: '1' }, false]];
  for (const [env, coloured] of cases) {
    const command = `${BINARY} run ${data} --env Local --collection Catalog --no-log`;
    const { stdout } = await korvaneRun([], { binary: 'script', env, args: ['-qec', command, '/dev/null'] });
    assert.match(stdout, /Items/, JSON.stringify(env));
    assert.equal(/\u001b\[32m/.test(stdout), coloured, JSON.stringify(env));
  }
});
