// An answer of type text/event-stream in the real app: shown event by event as the server sends
// them, whatever the method and body, until the server ends it or the user stops it, then logged
// once with its event count.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { createServer } from 'node:http';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { eventually, openDataFile } from './support/eventually.mjs';
import { shareOneApp } from './support/shared-app.mjs';

const received = [];
// Streams that wait for the test: each is released by the step it waits for.
const held = new Map();
let openStreams = 0;

function hold(name) {
  let release;
  const promise = new Promise((resolve) => { release = resolve; });
  held.set(name, release);
  return promise;
}

const shared = shareOneApp({ server: createServer(async (req, res) => {
  let body = '';
  for await (const chunk of req) body += chunk;
  received.push({ method: req.method, url: req.url, contentType: req.headers['content-type'], body });
  res.writeHead(200, { 'Content-Type': 'text/event-stream; charset=utf-8', 'Cache-Control': 'no-cache' });
  openStreams += 1;
  res.on('close', () => { openStreams -= 1; });
  if (req.url === '/completions') {
    res.write(': a comment the list never shows\n\n');
    res.write('event: start\nid: 1\ndata: {"model":"m","n":1}\n\n');
    // The rest only once the page shows the first event: what arrives is shown as it arrives.
    await hold('first shown');
    res.write('data: line one\r\ndata: line two\r\n\r\n');
    res.write('event: done\nid: 3\nretry: 500\ndata: [1,2]\n\n');
    res.end();
  } else if (req.url === '/ticks') {
    for (let n = 1; n <= 3; n += 1) res.write(`event: tick\nid: ${n}\ndata: ${n}\n\n`);
    // Never ends: only the user stops it.
  } else {
    res.end('data: unexpected\n\n');
  }
}) });

const run = (script, args = []) => shared.app.execute(script, args);
const text = (selector) => run('return document.querySelector(arguments[0])?.textContent ?? null;', [selector]);
const liveRows = () => run(`return [...document.querySelectorAll('#res-live-scroller .live-row')].map((row) => [
  row.querySelector('.live-type').textContent, row.querySelector('.live-id').textContent, row.querySelector('.live-data').textContent,
  row.querySelectorAll('.live-data .json-key, .live-data .json-num').length > 0]);`);
const consoleRows = () => run('return [...document.querySelectorAll(".clog-row .clog-summary")].map((row) => row.textContent);');

async function openWorkspace() {
  const path = join(shared.desktop.home, 'events.json');
  const request = (id, name, method, path, extra = {}) => ({
    id, name, method, url: `${shared.base}${path}`, params: [], headers: [], body: '', bodyType: 'json', formData: [], auth: { type: 'none' }, ...extra,
  });
  await writeFile(path, JSON.stringify({
    collections: [{ id: 'c', name: 'Streams', open: true, baseUrl: '', requests: [
      request('post', 'Completions', 'POST', '/completions', { body: '{"prompt":"hi","stream":true}' }),
      request('ticks', 'Ticks', 'GET', '/ticks'),
    ] }],
    environments: [], activeEnvId: null,
  }));
  await openDataFile(shared.desktop, shared.app, path);
}

async function send(requestId) {
  await run('document.querySelector(".req-item[data-req=" + arguments[0] + "]").click();', [requestId]);
  await shared.app.session.click('#send-btn');
}

test('a POST with a JSON body whose answer is an event stream is shown live until the server ends it', async () => {
  await openWorkspace();
  await send('post');
  await eventually(async () => (await liveRows()).length === 1, 'the first event shown');
  assert.equal(await text('#res-live-state'), '● Open');
  assert.equal(await text('#res-live-count'), '1 event');
  assert.equal(await run('return getComputedStyle(document.querySelector("#res-body")).display;'), 'none', 'the list in place of the body');
  assert.equal(await text('#send-btn'), '...', 'the send lasts as long as the stream');
  assert.deepEqual(received.at(-1), { method: 'POST', url: '/completions', contentType: 'application/json', body: '{"prompt":"hi","stream":true}' });

  held.get('first shown')();
  await eventually(async () => (await text('#res-live-state')) === 'Ended by the server', 'the end shown');
  assert.deepEqual(await liveRows(), [
    ['start', '1', '{"model":"m","n":1}', true],
    ['message', '1', 'line one ⏎ line two', false],
    ['done', '3', '[1,2]', true],
  ], 'names, ids, multi-line data and JSON coloured; the comment left out');
  assert.equal(await text('#res-live-count'), '3 events');
  assert.equal(await text('#res-status-pill'), '200 OK');
  await eventually(async () => (await text('#send-btn')) === 'Send', 'the send ended');
  assert.equal(await run('return document.querySelector("#res-live-stop").hidden;'), true);
  const logged = await eventually(async () => (await consoleRows()).find((row) => row.includes('/completions')), 'the console row');
  assert.match(logged, /3 events/);
});

test('the user stops a stream that never ends; its connection is closed and it is logged once', async () => {
  const before = (await consoleRows()).length;
  await send('ticks');
  await eventually(async () => (await liveRows()).length === 3, 'the ticks shown');
  assert.equal(openStreams, 1);
  await shared.app.session.click('#res-live-stop');
  await eventually(async () => (await text('#res-live-state')) === 'Stopped', 'the stop shown');
  await eventually(() => openStreams === 0, 'the connection closed by the host');
  assert.deepEqual((await liveRows()).map(([type, id, data]) => [type, id, data]), [['tick', '1', '1'], ['tick', '2', '2'], ['tick', '3', '3']]);
  await eventually(async () => (await consoleRows()).length === before + 1, 'one console row');
  assert.match((await consoleRows()).at(-1), /\/ticks.*3 events/);
  assert.equal(await text('#send-btn'), 'Send');
});
