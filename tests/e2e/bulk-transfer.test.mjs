// Large bodies travel between host and page beside the bridge's messages, on the app's own
// scheme; the page's invoke still resolves with the same values, byte for byte.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { createHash } from 'node:crypto';
import { createServer, request as httpRequest } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { shareOneApp } from './support/shared-app.mjs';

// About size bytes of JSON with two- to four-byte characters spread through it, so that
// characters fall across every chunk boundary on the way.
function largeJson(size) {
  const row = (index) => JSON.stringify({ id: index, name: `café ${index}`, tag: '𝄞 ✓ ß', note: 'x'.repeat(index % 97) });
  const rows = [];
  let length = 2;
  for (let index = 0; length < size; index += 1) {
    const text = row(index);
    rows.push(text);
    length += Buffer.byteLength(text) + 1;
  }
  return `[${rows.join(',')}]`;
}

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// Hashes the UTF-8 bytes of a string in the page, where the string arrived.
const PAGE_SHA256 = `const sha256 = async (text) => Array.from(
  new Uint8Array(await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text))),
  (byte) => byte.toString(16).padStart(2, '0')).join('');`;

// The window's secret, chosen for this app so that the tests can speak the API object's part.
const SECRET = 'c0ffeec0ffeec0ffeec0ffeec0ffee00';

// A message posted to the host as the API object would, answered with the raw envelope; and
// the secret header its bulk requests carry.
const POST_RAW = `const secret = ${JSON.stringify(SECRET)};
  const withSecret = { 'X-Korvane-Secret': secret };
  const postRaw = (message) =>
    window.webkit.messageHandlers.korvane.postMessage(JSON.stringify({ ...message, secret })).then(JSON.parse);`;

const bigBody = Buffer.from(largeJson(50 * 1024 * 1024));

// The cases here move up to 100 MB through the bridge and hash it in the page: seconds on an idle
// machine, minutes when it runs many times more work than it has cores. Each script may run
// until only a hang would still be running (the driver's connection itself gives up at 5 min).
const HANG_MS = 4.5 * 60 * 1000;

const server = createServer((request, response) => {
  response.writeHead(200, { 'content-type': 'application/json; charset=utf-8' });
  response.end(request.url === '/small.json' ? '{"small":true}' : bigBody);
});
const shared = shareOneApp({ server, scriptTimeout: HANG_MS, launchOptions: { secret: SECRET } });

test('a 50 MB JSON response body reaches the page byte for byte, in the usual shape', async () => {
  const base = shared.base;
  const seen = await shared.app.execute(`${PAGE_SHA256}
    const send = (url) => window.__KORVANE__.core.invoke('send_request', { opts: { method: 'GET', url, headers: {} } });
    const small = await send(arguments[0] + '/small.json');
    const answer = await send(arguments[0] + '/large.json');
    const road = performance.getEntriesByType('resource').map((entry) => entry.name).filter((name) => name.includes('/bulk/'));
    return { keys: Object.keys(answer), smallKeys: Object.keys(small), status: answer.status,
      type: typeof answer.body, hash: await sha256(answer.body), road };`, [base]);
  // The body keeps its place among the members, as in an answer that came inside the message.
  assert.deepEqual(seen.keys, seen.smallKeys);
  assert.deepEqual(seen.keys.slice(0, 4), ['status', 'status_text', 'headers', 'body']);
  assert.equal(seen.status, 200);
  assert.equal(seen.type, 'string');
  assert.equal(seen.hash, sha256(bigBody));
  // The body came from the host's loopback server, which answers no one else.
  assert.equal(seen.road.length, 1);
  const url = new URL(seen.road[0]);
  assert.equal(url.hostname, '127.0.0.1');
  const statusOf = (headers, method = 'GET') => new Promise((resolve, reject) => {
    const asked = httpRequest(new URL(`/bulk/${'0'.repeat(32)}`, url), { method, headers }, (response) => {
      response.resume();
      resolve(response.statusCode);
    });
    asked.on('error', reject);
    asked.end();
  });
  const cases = [
    ['no origin, no secret', {}, 403],
    ['the app\'s origin, no secret', { origin: 'korvane://app' }, 403],
    ['another origin with the secret', { origin: 'http://127.0.0.1:9', 'x-korvane-secret': SECRET }, 403],
    ['the app\'s origin, a guessed secret', { origin: 'korvane://app', 'x-korvane-secret': '0'.repeat(32) }, 403],
    ['the app\'s origin and secret, an unknown id', { origin: 'korvane://app', 'x-korvane-secret': SECRET }, 404],
  ];
  for (const [name, headers, status] of cases) assert.equal(await statusOf(headers), status, name);
  assert.equal(await statusOf({ origin: 'korvane://app', 'x-korvane-secret': SECRET }, 'POST'), 405);
});

test('a 100 MB write_data and read_data round-trip byte for byte', async () => {
  const path = join(shared.desktop.home, 'large/data.json');
  // One script per step, so that each has the whole time-out to itself.
  const sent = await shared.app.execute(`${PAGE_SHA256}
    const unit = '{"name":"café","clef":"𝄞","n":12345}\\n';
    window.largeContent = unit.repeat(Math.ceil(100 * 1024 * 1024 / unit.length));
    return sha256(window.largeContent);`);
  const written = await shared.app.execute(
    'return window.__KORVANE__.core.invoke("write_data", { path: arguments[0], content: window.largeContent });', [path]);
  const seen = await shared.app.execute(`${PAGE_SHA256}
    const read = await window.__KORVANE__.core.invoke('read_data', { path: arguments[0] });
    const same = read === window.largeContent;
    delete window.largeContent;
    return { read: await sha256(read), same };`, [path]);
  assert.equal(written, null);
  assert.equal(seen.same, true);
  assert.equal(seen.read, sent);
  const onDisk = await readFile(path);
  assert.ok((await stat(path)).size >= 100 * 1024 * 1024);
  assert.equal(sha256(onDisk), sent);
});

test('a bulk id is handed out once, to the page that was answered, with the secret', async () => {
  const path = join(shared.desktop.home, 'once.txt');
  await shared.app.invoke('write_data', { path, content: 'ü'.repeat(300 * 1024) });
  const seen = await shared.app.execute(`${POST_RAW}
    const answer = await postRaw({ kind: 'invoke', command: 'read_data', args: { path: arguments[0] } });
    const url = 'korvane://app/bulk/' + answer.bulk[0].id;
    const without = await fetch(url);
    const guessed = await fetch(url, { headers: { 'X-Korvane-Secret': '0123456789abcdef0123456789abcdef' } });
    const first = await fetch(url, { headers: withSecret });
    const text = await first.text();
    const second = await fetch(url, { headers: withSecret });
    return { answer, without: without.status, guessed: guessed.status, first: first.status,
      length: text.length, second: second.status };`, [path]);
  assert.equal(seen.answer.ok, true);
  assert.equal(seen.answer.value, null);
  assert.deepEqual(seen.answer.bulk[0].at, []);
  assert.match(seen.answer.bulk[0].id, /^[0-9a-f]{32}$/);
  // Refused without taking the text: it is still there for the right request.
  assert.equal(seen.without, 403);
  assert.equal(seen.guessed, 403);
  assert.equal(seen.first, 200);
  assert.equal(seen.length, 300 * 1024);
  assert.equal(seen.second, 404);
});

test('small answers stay inside the message', async () => {
  const path = join(shared.desktop.home, 'small.txt');
  await shared.app.invoke('write_data', { path, content: 'small' });
  const answer = await shared.app.execute(`${POST_RAW}
    return postRaw({ kind: 'invoke', command: 'read_data', args: { path: arguments[0] } });`, [path]);
  assert.deepEqual(answer, { ok: true, value: 'small' });
});

test('content sent ahead is written through its id, and an unknown id is refused', async () => {
  const path = join(shared.desktop.home, 'ahead.txt');
  const content = 'é'.repeat(200 * 1024);
  const seen = await shared.app.execute(`${POST_RAW}
    const unsigned = await fetch('korvane://app/bulk', { method: 'POST', body: arguments[1] });
    const sent = await fetch('korvane://app/bulk', { method: 'POST', body: arguments[1], headers: withSecret });
    const id = await sent.text();
    const written = await postRaw({ kind: 'invoke', command: 'write_data', args: { path: arguments[0], content: null },
      bulk: [{ at: ['args', 'content'], id }] });
    const again = await postRaw({ kind: 'invoke', command: 'write_data', args: { path: arguments[0], content: null },
      bulk: [{ at: ['args', 'content'], id }] });
    return { unsigned: unsigned.status, status: sent.status, written, again };`, [path, content]);
  assert.equal(seen.unsigned, 403);
  assert.equal(seen.status, 200);
  assert.deepEqual(seen.written, { ok: true, value: null });
  assert.deepEqual(seen.again, { ok: false, error: 'malformed host API message: its bulk content is gone' });
  assert.equal(await readFile(path, 'utf8'), content);
});

test('write_data keeps its UTF-8 rules for large content', async () => {
  const small = await shared.app.invoke('write_data', { path: join(shared.desktop.home, 'lone-small.txt'), content: 'a\ud800' });
  const large = await shared.app.invoke('write_data', { path: join(shared.desktop.home, 'lone-large.txt'), content: `${'a'.repeat(300 * 1024)}\ud800` });
  assert.equal(small.ok, false);
  assert.deepEqual(large, small);
});

test('ids given to a page are gone once it reloads', async () => {
  const path = join(shared.desktop.home, 'reload.txt');
  await shared.app.invoke('write_data', { path, content: 'r'.repeat(300 * 1024) });
  const id = await shared.app.execute(`${POST_RAW}
    return postRaw({ kind: 'invoke', command: 'read_data', args: { path: arguments[0] } })
      .then((answer) => answer.bulk[0].id);`, [path]);
  await shared.app.execute('location.reload();');
  for (let attempt = 0; attempt < 100; attempt += 1) {
    const ready = await shared.app.execute(
      'return document.readyState === "complete" && !!window.__KORVANE__;').catch(() => false);
    if (ready) break;
    await sleep(100);
  }
  const status = await shared.app.execute(`${POST_RAW}
    return fetch("korvane://app/bulk/" + arguments[0], { headers: withSecret }).then((response) => response.status);`, [id]);
  assert.equal(status, 404);
});
