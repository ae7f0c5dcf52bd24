// Running a collection in the app's own engine: 1,000 sends to a loopback server, each with
// three checks, against 1,000 bare send_request calls through the bridge in the same session.
// Also the longest gap between frames while the run goes on (the page must stay responsive),
// and the memory of the app's processes after each run (it must not grow with the number of
// runs). Chromium with the fake host runs the same for reference.
//
// Usage: node bench/ui-runner.mjs [sends per run] [runs]     (default 1000 and 4)
import { createServer } from 'node:http';
import { openRealApp, openChromium, summary, machineLoad } from './support/engines.mjs';
import { memoryOf } from './support/processes.mjs';

const sends = Number(process.argv[2] ?? 1000);
const runs = Number(process.argv[3] ?? 4);
const REQUESTS = 10;
const body = JSON.stringify({ id: 7, name: 'item', items: Array.from({ length: 8 }, (_, id) => ({ id, price: id * 1.5 })) });

const server = createServer((request, response) => {
  request.resume();
  response.writeHead(200, { 'content-type': 'application/json' });
  response.end(body);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const url = `http://127.0.0.1:${server.address().port}/items`;

// Ten requests with three checks each, run for as many iterations as make the sends.
async function setup({ url: address, requests }) {
  const { replaceWorkspace } = await import('/js/actions/datafile.js');
  const checks = [
    { enabled: true, on: 'status', target: '', op: 'in', value: '200-299', all: false },
    { enabled: true, on: 'json', target: '$.items[*].price', op: 'ge', value: '0', all: true },
    { enabled: true, on: 'header', target: 'Content-Type', op: 'contains', value: 'json', all: false },
  ];
  replaceWorkspace({
    collections: [{ id: 'c', name: 'Bench', open: true, baseUrl: '', requests: Array.from({ length: requests }, (_, idx) => ({
      id: `r${idx}`, name: `Item ${idx}`, method: 'GET', url: address, params: [], headers: [], body: '', bodyType: 'json', formData: [],
      auth: { type: 'none' }, checks,
    })) }],
    environments: [], activeEnvId: null,
  });
  return {};
}

async function measure({ url: address, sends: count, requests }) {
  const { startRun } = await import('/js/actions/runner.js');
  const opts = { method: 'GET', url: address, headers: { 'User-Agent': 'Korvane/1.0', Accept: '*/*', Connection: 'keep-alive' }, body: null };
  let start = performance.now();
  for (let sent = 0; sent < count; sent += 1) await window.__KORVANE__.core.invoke('send_request', { opts });
  const bare = performance.now() - start;

  let maxGap = 0;
  let last = performance.now();
  let watching = true;
  const watch = (now) => {
    maxGap = Math.max(maxGap, now - last);
    last = now;
    if (watching) requestAnimationFrame(watch);
  };
  requestAnimationFrame((now) => { last = now; requestAnimationFrame(watch); });
  start = performance.now();
  const run = await startRun({ colId: 'c', iterations: Math.ceil(count / requests) });
  const ran = performance.now() - start;
  watching = false;
  const failed = run.results.filter((result) => result.error || result.checks.some((check) => !check.passed)).length;
  return { bare: [bare], run: [ran], ratio: [ran / bare], gap: [maxGap], sent: run.results.length, failed };
}

const engines = {};
try {
  engines.app = await openRealApp();
  engines.chromium = await openChromium({}, { sendAnswer: { status: 200, status_text: 'OK', headers: { 'content-type': 'application/json' }, body, elapsed_ms: 1 } });
  const args = { url, sends, requests: REQUESTS };
  const results = { app: [], chromium: [] };
  const memory = [];
  for (const engine of ['app', 'chromium']) await engines[engine].run(setup.toString(), args);
  for (let round = 0; round < runs; round += 1) {
    for (const engine of round % 2 === 0 ? ['app', 'chromium'] : ['chromium', 'app']) {
      results[engine].push(await engines[engine].run(measure.toString(), args));
    }
    memory.push(memoryOf(engines.app.driverPid).rssMb);
  }
  console.log(`${runs} runs of ${sends} sends (${REQUESTS} requests, 3 checks each) per engine`);
  console.log(await machineLoad());
  for (const engine of ['app', 'chromium']) {
    const figure = (name) => summary(results[engine].map((result) => result[name][0]));
    const { sent, failed } = results[engine].at(-1);
    console.log(`${engine}: run ${figure('run').median.toFixed(0)} ms, bare ${figure('bare').median.toFixed(0)} ms, `
      + `run / bare ${figure('ratio').median.toFixed(2)}× (worst ${figure('ratio').max.toFixed(2)}×), `
      + `longest frame gap ${figure('gap').median.toFixed(0)} ms (worst ${figure('gap').max.toFixed(0)} ms); ${sent} sent, ${failed} failed`);
  }
  console.log(`app memory after each run (RSS of all its processes): ${memory.map((mb) => `${mb.toFixed(0)} MB`).join(', ')}`);
} finally {
  for (const engine of Object.values(engines)) await engine.close().catch(() => {});
  server.close();
}
