// Large bodies from the host to the page: invoke → the body string in the page, in the real app,
// with a fetch of the same body from the same loopback server beside it, in the app's own engine
// (WebKitGTK) and in Chromium, in the same run.
//
// Figures, each timed in the page from the call to the string in hand:
//   send_request of a JSON body of 64 KB, 256 KB, 1 MB, 5 MB and 50 MB (the app only: Chromium's
//     host is a fake), and fetch(url).text() of the same body in both engines;
//   read_data of a 7 MB data file (the app only);
//   write_data of a 7 MB content (the app only);
//   a bare round trip of the app's bulk road (POST then GET on korvane://app/bulk) for 16 KB,
//     64 KB and 256 KB, where it exists: the fixed cost that sets where the road starts.
// To compare builds, run it once per binary: KORVANE_BINARY=/path/to/korvane node bench/ui-bulk.mjs
//
// Usage: node bench/ui-bulk.mjs [rounds]      (default 3)
import { createServer } from 'node:http';
import { inBothEngines, report, machineLoad } from './support/engines.mjs';
import { jsonOfSize } from './support/bodies.mjs';

const rounds = Number(process.argv[2] ?? 3);
const KB = 1024;
const MB = 1024 * KB;
const SIZES = [['64 KB', 64 * KB], ['256 KB', 256 * KB], ['1 MB', MB], ['5 MB', 5 * MB], ['50 MB', 50 * MB]];

const bodies = new Map(SIZES.map(([label, size]) => [label, Buffer.from(jsonOfSize(size))]));
const server = createServer((request, response) => {
  request.resume();
  const body = bodies.get(decodeURIComponent(request.url.slice(1)));
  response.writeHead(body ? 200 : 404, { 'content-type': 'application/json', 'access-control-allow-origin': '*' });
  response.end(body ?? '');
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}`;
const dataFile = jsonOfSize(7 * MB);
// The road is timed bare, as the host API object uses it, so the bench knows the window's secret.
const secret = 'be4c4be4c4be4c4be4c4be4c4be4c400';

async function measure({ base: address, labels, paths, content, secret: bulkSecret }) {
  const out = {};
  const inApp = !!window.webkit?.messageHandlers?.korvane;
  const { invoke } = window.__KORVANE__.core;
  const time = async (name, run) => {
    const start = performance.now();
    const text = await run();
    const took = performance.now() - start;
    if (typeof text !== 'string' || text.length === 0) throw new Error(`${name}: no text`);
    out[name] = [took];
  };
  const opts = (label) => ({ method: 'GET', url: `${address}/${encodeURIComponent(label)}`, headers: {} });
  for (const label of labels) {
    if (inApp) await time(`send ${label}`, () => invoke('send_request', { opts: opts(label) }).then((answer) => answer.body));
    await time(`fetch ${label}`, () => fetch(opts(label).url, { cache: 'no-store' }).then((response) => response.text()));
  }
  if (!inApp) return out;
  await time('read 7 MB', () => invoke('read_data', { path: paths['data.json'] }));
  await time('write 7 MB', () => invoke('write_data', { path: `${paths['data.json']}.out`, content }).then(() => 'written'));
  for (const [label, size] of [['16 KB', 16 * 1024], ['64 KB', 64 * 1024], ['256 KB', 256 * 1024]]) {
    const text = 'x'.repeat(size);
    await time(`road ${label}`, async () => {
      const headers = { 'X-Korvane-Secret': bulkSecret };
      const sent = await fetch('korvane://app/bulk', { method: 'POST', body: text, cache: 'no-store', headers });
      if (!sent.ok) return '';
      const id = await sent.text();
      return fetch(`korvane://app/bulk/${id}`, { cache: 'no-store', headers }).then((response) => response.text());
    }).catch(() => {});
  }
  return out;
}

try {
  const labels = SIZES.map(([label]) => label);
  const results = await inBothEngines({
    measure, rounds, files: { 'data.json': dataFile },
    args: { base, labels, content: dataFile, secret }, launch: { secret },
  });
  console.log(`${process.env.KORVANE_BINARY ?? 'build/korvane'}, ${rounds} rounds`);
  console.log(await machineLoad());
  report(results, [
    ...labels.flatMap((label) => [[`send_request ${label}`, `send ${label}`], [`fetch ${label}`, `fetch ${label}`]]),
    ['read_data 7 MB', 'read 7 MB'], ['write_data 7 MB', 'write 7 MB'],
    ['bulk road 16 KB', 'road 16 KB'], ['bulk road 64 KB', 'road 64 KB'], ['bulk road 256 KB', 'road 256 KB'],
  ]);
} finally {
  server.close();
}
