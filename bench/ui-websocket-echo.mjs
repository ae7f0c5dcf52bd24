// WebSocket round trips in the real app (WebKitGTK, the real host, a loopback echo server): a
// message sent and its echo received, one after another, two ways that take turns:
//   app    the tab's connection: sendSocketMessage (ws_send through the bridge) and the echo
//          pulled by the connection's ws_read loop, announced to the page, drawn in the log;
//   page   WebKit's own WebSocket in the same page to the same server, nothing drawn: the
//          baseline of what the engine and the loopback cost.
// Figures: the round trip per message, median and 95th percentile, per way.
//
// Usage: node bench/ui-websocket-echo.mjs [messages] [rounds]      (defaults 10000 and 2)
import { createServer } from 'node:http';
import { openRealApp, summary, machineLoad } from './support/engines.mjs';
import { acceptWebSockets } from '../tests/e2e/support/websocket-server.mjs';

const messages = Number(process.argv[2] ?? 10_000);
const rounds = Number(process.argv[3] ?? 2);

const server = createServer((request, response) => response.end());
acceptWebSockets(server, { handle: (connection) => connection.onMessage((text) => connection.send(text)) });
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const url = `ws://127.0.0.1:${server.address().port}/echo`;

async function setup({ url: address }) {
  const { replaceWorkspace } = await import('/js/actions/datafile.js');
  const { loadRequest } = await import('/js/actions/tabs.js');
  replaceWorkspace({
    collections: [{ id: 'c', name: 'Bench', open: true, baseUrl: '', requests: [
      { id: 'r', name: 'Echo', kind: 'websocket', method: 'GET', url: address, params: [], headers: [], body: '', bodyType: 'json', formData: [], auth: { type: 'none' } },
    ] }],
    environments: [], activeEnvId: null,
  });
  loadRequest('r');
}

// Runs in the page: `count` round trips one way; their times in milliseconds.
async function takeOnce({ road, url: address, count }) {
  const times = [];
  const text = (n) => `{"n":${n},"text":"a message of some fifty bytes"}`;
  if (road === 'page') {
    const socket = new WebSocket(address);
    await new Promise((resolve) => { socket.onopen = resolve; });
    for (let n = 0; n < count; n += 1) {
      const echoed = new Promise((resolve) => { socket.onmessage = resolve; });
      const start = performance.now();
      socket.send(text(n));
      await echoed;
      times.push(performance.now() - start);
    }
    socket.close();
    return times;
  }
  const { store, onChange } = await import('/js/store.js');
  const { connectSocket, sendSocketMessage, disconnectSocket, socketOf } = await import('/js/actions/websocket.js');
  const tab = store.activeTabRecord;
  const opened = new Promise((resolve) => {
    const stop = onChange('socket', () => {
      if (socketOf(tab)?.state === 'open') { stop(); resolve(); }
    });
  });
  const ended = connectSocket(tab);
  await opened;
  for (let n = 0; n < count; n += 1) {
    const echoed = new Promise((resolve) => {
      const stop = onChange('socket', ({ added }) => {
        if (added > 0 && socketOf(tab).messages.at(-1).direction === 'in') { stop(); resolve(); }
      });
    });
    const start = performance.now();
    await sendSocketMessage(tab, text(n));
    await echoed;
    times.push(performance.now() - start);
  }
  await disconnectSocket(tab);
  await ended;
  return times;
}

const app = await openRealApp();
const results = { app: [], page: [] };
try {
  await app.run(setup, { url });
  for (let round = 0; round < rounds; round += 1) {
    for (const road of round % 2 === 0 ? ['app', 'page'] : ['page', 'app']) {
      results[road].push(...await app.run(takeOnce, { road, url, count: Math.ceil(messages / rounds) }));
    }
  }
} finally {
  await app.close();
  server.close();
}

const percentile = (values, share) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * share))];
console.log(`${process.env.KORVANE_BINARY ?? 'build/korvane'}, ${results.app.length} round trips per way in ${rounds} rounds`);
console.log(await machineLoad());
console.log('| Round trip, ms | app (host connection) | page (WebKit WebSocket) | app / page |');
console.log('|---|---|---|---|');
// The page's clock counts whole milliseconds here: a ratio is taken against 1 ms at least.
const ratio = (mine, base) => `${(mine / Math.max(base, 1)).toFixed(2)}×${base < 1 ? ' (against 1 ms)' : ''}`;
const medians = [summary(results.app).median, summary(results.page).median];
console.log(`| median | ${medians[0].toFixed(2)} | ${medians[1].toFixed(2)} | ${ratio(...medians)} |`);
const p95 = [percentile(results.app, 0.95), percentile(results.page, 0.95)];
console.log(`| 95th percentile | ${p95[0].toFixed(2)} | ${p95[1].toFixed(2)} | ${ratio(...p95)} |`);
