// Does the window keep drawing while a large answer arrives? In the real app (WebKitGTK, the
// real host, a loopback server), a requestAnimationFrame loop counts frames while the page
// takes a 50 MB body two ways, taking turns round after round in alternating order:
//   invoke  send_request through the bridge, the body coming on the app's bulk road;
//   fetch   WebKit's own fetch(url).text() of the same body from the same server, the baseline.
// Meanwhile a trivial call (file_exists) is made every 20 ms, and its round trips are timed:
// both the frames and those answers wait on the app's main loop.
//
// Figures per road, median (range) over the rounds:
//   total          from the call to the body in hand;
//   longest gap    the longest time between two frames while the call ran;
//   gap before the last byte  the same, counting only gaps that began before the body's last
//                  byte reached the page (the resource's responseEnd); after it the page
//                  decodes and joins the text, its own work;
//   small call     the slowest file_exists round trip while the call ran.
// And where the processor time went: for each thread of the app and the WebKit processes it
// started, the time it ran during the call (median over the rounds), the busiest listed.
//
// Usage: node bench/ui-bulk-frames.mjs [rounds] [size in MB]      (defaults 3 and 50)
import { createServer } from 'node:http';
import { openRealApp, summary, machineLoad } from './support/engines.mjs';
import { jsonOfSize } from './support/bodies.mjs';
import { descendants, threadTimesMs } from './support/processes.mjs';

const rounds = Number(process.argv[2] ?? 3);
const sizeMb = Number(process.argv[3] ?? 50);
const body = Buffer.from(jsonOfSize(sizeMb * 1024 * 1024));

const server = createServer((request, response) => {
  request.resume();
  response.writeHead(200, { 'content-type': 'application/json', 'access-control-allow-origin': '*' });
  response.end(body);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const url = `http://127.0.0.1:${server.address().port}/body.json`;

// Runs in the page: one road, once.
async function takeOnce({ road, url: address, size }) {
  const { invoke } = window.__KORVANE__.core;
  const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  const roads = {
    invoke: () => invoke('send_request', { opts: { method: 'GET', url: address, headers: {} } }).then((answer) => answer.body),
    fetch: () => fetch(address, { cache: 'no-store' }).then((response) => response.text()),
  };
  performance.clearResourceTimings();
  for (let settle = 0; settle < 10; settle += 1) await nextFrame();

  const frames = [];
  let drawing = true;
  const tick = (time) => {
    frames.push(time);
    if (drawing) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  await nextFrame();

  const calls = [];
  let calling = true;
  const callWhileRunning = async () => {
    while (calling) {
      const start = performance.now();
      await invoke('file_exists', { path: '/' });
      calls.push(performance.now() - start);
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  };
  const caller = callWhileRunning();

  const start = performance.now();
  const text = await roads[road]();
  const end = performance.now();
  calling = false;
  await caller;
  await nextFrame();
  await nextFrame();
  drawing = false;
  if (typeof text !== 'string' || text.length < size / 2) throw new Error(`${road}: no body`);

  // The body's own resource: the bulk road's for invoke, the server's for fetch.
  const entries = performance.getEntriesByType('resource')
    .filter((entry) => (road === 'invoke' ? entry.name.includes('/bulk/') : entry.name === address));
  const lastByte = entries.length > 0 ? Math.max(...entries.map((entry) => entry.responseEnd)) : end;

  let longestGap = 0;
  let longestBeforeLastByte = 0;
  for (let index = 1; index < frames.length; index += 1) {
    const [from, to] = [frames[index - 1], frames[index]];
    if (to < start || from > end) continue;
    longestGap = Math.max(longestGap, to - from);
    if (from < lastByte) longestBeforeLastByte = Math.max(longestBeforeLastByte, to - from);
  }
  return {
    total: end - start,
    longestGap,
    longestBeforeLastByte,
    lastByte: lastByte - start,
    timedFromResource: entries.length > 0,
    slowestCall: Math.max(0, ...calls),
    calls: calls.length,
  };
}

const app = await openRealApp();
const results = { invoke: [], fetch: [] };
const threadTimes = { invoke: [], fetch: [] };
const appThreadTimes = () => threadTimesMs(descendants(app.driverPid).slice(1));
try {
  for (let round = 0; round < rounds; round += 1) {
    const order = round % 2 === 0 ? ['invoke', 'fetch'] : ['fetch', 'invoke'];
    for (const road of order) {
      const before = appThreadTimes();
      results[road].push(await app.run(takeOnce, { road, url, size: body.length }));
      const after = appThreadTimes();
      threadTimes[road].push(Object.fromEntries(Object.entries(after).map(([name, ms]) => [name, ms - (before[name] ?? 0)])));
    }
  }
} finally {
  await app.close();
  server.close();
}

const format = (values) => {
  const { median, min, max } = summary(values);
  return `${median.toFixed(0)} ms (${min.toFixed(0)}–${max.toFixed(0)})`;
};
console.log(`${process.env.KORVANE_BINARY ?? 'build/korvane'}, ${rounds} rounds of ${sizeMb} MB`);
console.log(await machineLoad());
const rows = [
  ['total', 'total'],
  ['longest frame gap', 'longestGap'],
  ['longest gap before the last byte', 'longestBeforeLastByte'],
  ['last byte reached the page', 'lastByte'],
  ['slowest small call meanwhile', 'slowestCall'],
];
console.log('| Figure | invoke | fetch | invoke / fetch |');
console.log('|---|---|---|---|');
for (const [label, key] of rows) {
  const invoke = results.invoke.map((result) => result[key]);
  const fetched = results.fetch.map((result) => result[key]);
  const ratio = summary(invoke).median / Math.max(summary(fetched).median, 1);
  console.log(`| ${label} | ${format(invoke)} | ${format(fetched)} | ${ratio.toFixed(2)}× |`);
}
for (const road of ['invoke', 'fetch']) {
  const names = [...new Set(threadTimes[road].flatMap((times) => Object.keys(times)))];
  const busiest = names.map((name) => [name, summary(threadTimes[road].map((times) => times[name] ?? 0)).median])
    .filter(([, ms]) => ms > 0).sort((a, b) => b[1] - a[1]).slice(0, 6);
  console.log(`${road}, processor time by thread: ${busiest.map(([name, ms]) => `${name} ${ms} ms`).join(', ')}`);
}
for (const road of ['invoke', 'fetch']) {
  console.log(`${road} rounds: ${results[road].map((result) =>
    `total ${result.total.toFixed(0)}, gap ${result.longestGap.toFixed(0)}, before last byte ${result.longestBeforeLastByte.toFixed(0)}` +
    ` (last byte ${result.timedFromResource ? 'from resource timing' : 'taken as the end'}), call ${result.slowestCall.toFixed(0)} of ${result.calls}`).join('; ')}`);
}
