// An event stream shown live in the real app (WebKitGTK, the real host, a loopback server):
// 10,000 events of 200 bytes over 2 s, read two ways, taking turns round after round:
//   app    the Send button's road: send_request asked for a live answer, stream_read pulling
//          batches through the bridge, the live list drawing once per frame;
//   fetch  WebKit's own fetch() of the same stream read with a stream reader and parsed by the
//          same parser, nothing drawn: the baseline of what the engine itself costs.
// A requestAnimationFrame loop counts frames meanwhile. Figures per road, median (range):
//   events       events the road ended with (all 10,000 wanted);
//   longest gap  the longest time between two frames while the stream ran;
//   last event   from the server writing the last event to it being on screen (app) or parsed
//                (fetch), on the one clock of this machine.
//
// Usage: node bench/ui-event-stream.mjs [rounds]      (default 3)
import { createServer } from 'node:http';
import { openRealApp, summary, machineLoad } from './support/engines.mjs';

const rounds = Number(process.argv[2] ?? 3);
const EVENTS = 10_000;
const EVENT_BYTES = 200;
const DURATION_MS = 2000;
const BATCH = 50;

let lastWritten = 0;
const server = createServer((request, response) => {
  request.resume();
  response.writeHead(200, { 'content-type': 'text/event-stream', 'access-control-allow-origin': '*', 'cache-control': 'no-store' });
  let sent = 0;
  const started = Date.now();
  const writeBatch = () => {
    let chunk = '';
    for (let n = 0; n < BATCH && sent < EVENTS; n += 1) {
      sent += 1;
      const head = `id: ${sent}\ndata: {"n":${sent},"pad":"`;
      chunk += `${head}${'x'.repeat(EVENT_BYTES - head.length - 4)}"}\n\n`;
    }
    response.write(chunk);
    if (sent < EVENTS) {
      setTimeout(writeBatch, Math.max(0, started + (sent / EVENTS) * DURATION_MS - Date.now()));
    } else {
      lastWritten = Date.now();
      response.end();
    }
  };
  writeBatch();
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const url = `http://127.0.0.1:${server.address().port}/events`;

async function setup({ url: address }) {
  const { replaceWorkspace } = await import('/js/actions/datafile.js');
  const { loadRequest } = await import('/js/actions/tabs.js');
  replaceWorkspace({
    collections: [{ id: 'c', name: 'Bench', open: true, baseUrl: '', requests: [
      { id: 'r', name: 'Events', method: 'GET', url: address, params: [], headers: [], body: '', bodyType: 'json', formData: [], auth: { type: 'none' } },
    ] }],
    environments: [], activeEnvId: null,
  });
  loadRequest('r');
}

// Runs in the page: one road, once. Resolves with its figures and the moment (epoch ms) its
// last event was on screen or parsed.
async function takeOnce({ road, url: address, events }) {
  const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  for (let settle = 0; settle < 10; settle += 1) await nextFrame();
  const frames = [];
  let drawing = true;
  const tick = (time) => {
    frames.push(time);
    if (drawing) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  await nextFrame();

  const start = performance.now();
  let count = 0;
  let lastSeen = 0;
  if (road === 'app') {
    const counter = document.querySelector('#res-live-count');
    const state = document.querySelector('#res-live-state');
    // The list of the round before shows its count until this round's answer is open.
    let opened = false;
    const done = new Promise((resolve) => {
      const observer = new MutationObserver(() => {
        opened ||= state.textContent === '● Open';
        if (opened && counter.textContent.startsWith(`${events.toLocaleString('en-US')} events`)) {
          observer.disconnect();
          resolve();
        }
      });
      observer.observe(document.querySelector('#response-panel'), { childList: true, characterData: true, subtree: true });
    });
    document.querySelector('#send-btn').click();
    await done;
    // On screen: the frame that paints the row of the last event.
    await nextFrame();
    lastSeen = Date.now();
    const rows = [...document.querySelectorAll('#res-live-scroller .live-row')];
    count = Number(rows.at(-1)?.dataset.index ?? -1) + 1;
    while (document.querySelector('#send-btn').textContent !== 'Send') await nextFrame();
  } else {
    const { createEventStreamParser } = await import('/js/core/event-stream.js');
    const parser = createEventStreamParser();
    const response = await fetch(address, { cache: 'no-store' });
    const reader = response.body.pipeThrough(new TextDecoderStream()).getReader();
    for (;;) {
      const { value, done } = await reader.read();
      if (done) break;
      count += parser.push(value).length;
      if (count === events) lastSeen = Date.now();
    }
  }
  const end = performance.now();
  drawing = false;
  let longestGap = 0;
  for (let index = 1; index < frames.length; index += 1) {
    if (frames[index] < start || frames[index - 1] > end) continue;
    longestGap = Math.max(longestGap, frames[index] - frames[index - 1]);
  }
  return { events: count, longestGap, lastSeen, total: end - start };
}

const app = await openRealApp();
const results = { app: [], fetch: [] };
try {
  await app.run(setup, { url });
  for (let round = 0; round < rounds; round += 1) {
    for (const road of round % 2 === 0 ? ['app', 'fetch'] : ['fetch', 'app']) {
      const result = await app.run(takeOnce, { road, url, events: EVENTS });
      results[road].push({ ...result, lastEvent: result.lastSeen - lastWritten });
    }
  }
} finally {
  await app.close();
  server.close();
}

const format = (values) => {
  const { median, min, max } = summary(values);
  return `${median.toFixed(0)} (${min.toFixed(0)}–${max.toFixed(0)})`;
};
console.log(`${process.env.KORVANE_BINARY ?? 'build/korvane'}, ${rounds} rounds of ${EVENTS} events of ${EVENT_BYTES} B over ${DURATION_MS} ms`);
console.log(await machineLoad());
console.log('| Figure | app (live list) | fetch (parsed only) | app / fetch |');
console.log('|---|---|---|---|');
for (const [label, key] of [['events', 'events'], ['longest frame gap, ms', 'longestGap'], ['last event written to shown, ms', 'lastEvent'], ['total, ms', 'total']]) {
  const mine = results.app.map((result) => result[key]);
  const base = results.fetch.map((result) => result[key]);
  const ratio = summary(mine).median / Math.max(summary(base).median, 1);
  console.log(`| ${label} | ${format(mine)} | ${format(base)} | ${ratio.toFixed(2)}× |`);
}
