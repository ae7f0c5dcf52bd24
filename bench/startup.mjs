// Start-up time and idle memory of the real app under Xvfb, beside Chromium in app mode on the
// same UI files in the same run.
//
// The app, launched alone: load time from just before the process is spawned until the web view
// reports the UI document loaded (the app prints a CLOCK_MONOTONIC stamp when
// KORVANE_REPORT_LOAD is set; process.hrtime reads the same clock). Memory: resident and
// proportional set size of the app and every process it started (the web and network
// processes), 3 s after load. Baseline: WebKitGTK's own MiniBrowser showing about:blank, the
// floor any app on this engine starts from.
//
// The app, launched by WebKitWebDriver (nothing else can see into the page): spawn to the
// document's load event and spawn to ready, when the page sets html[data-ready="true"] at the
// end of its start-up. A wrapper stamps the wall-clock time of the spawn; a script sent as soon
// as the driver has a session waits in the page for the mark and reads the page's own clock.
// When the page was ready before the script arrived the run has no ready figure (counted).
//
// Chromium in app mode (`--app=`, a window of its own under the same Xvfb, its own profile): the
// UI files served as the browser tests serve them, with the tests' fake host and a reporter put
// at the top of index.html; the reporter sends the page's clock at load and at ready. Memory of
// the browser and every process it started, 3 s after ready.
//
// The first run of each starts with an empty profile (cold); the others reuse it (warm). The
// kinds of launch take turns in an order that alternates from round to round.
//
// Comparing builds: given several binaries, each round launches every one of them alone, each
// with a profile of its own; the report adds each one's warm load time as a ratio to the first
// binary's. The WebDriver and Chromium figures are taken for the first binary.
//
// Usage: node bench/startup.mjs [runs] [binary ...]
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';
import { createServer } from 'node:http';
import { performance } from 'node:perf_hooks';
import { startXvfb } from '../support/app/xvfb.mjs';
import { WebDriver } from '../support/app/webdriver.mjs';
import { memoryOf } from './support/processes.mjs';
import { startStaticServer } from '../support/page/static-server.js';
import { installFakeHost } from '../support/page/fake-host.js';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const miniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const chromium = process.env.CHROMIUM_PATH || '/usr/bin/chromium';
const stampLaunch = join(root, 'bench/support/stamp-launch.sh');
const runs = Number(process.argv[2] ?? 6);
const binaries = process.argv.length > 3 ? process.argv.slice(3).map((path) => resolve(path)) : [join(root, 'build/korvane')];

async function stop(child) {
  if (child.exitCode !== null) return;
  const exited = new Promise((done) => child.on('exit', done));
  child.kill('SIGTERM');
  await exited;
}

async function measureApp(binary, env) {
  const started = process.hrtime.bigint();
  const child = spawn(binary, [], { env: { ...env, KORVANE_REPORT_LOAD: '1' }, stdio: ['ignore', 'ignore', 'pipe'] });
  const loadedUs = await new Promise((done, fail) => {
    let text = '';
    child.stderr.on('data', (chunk) => {
      text += chunk;
      const match = /document loaded at (\d+) us/.exec(text);
      if (match) done(BigInt(match[1]));
    });
    child.on('exit', (code) => fail(new Error(`app exited with ${code}: ${text}`)));
  });
  const loadMs = Number(loadedUs * 1000n - started) / 1e6;
  await sleep(3000);
  const memory = memoryOf(child.pid);
  await stop(child);
  return { loadMs, ...memory };
}

// Sent as soon as the driver has a session: waits in the page for the ready mark and answers the
// page's wall-clock times of ready (null when it came first) and of the load event.
const WAIT_FOR_READY = `
  if (!location.href.startsWith('korvane:') || !document.documentElement) return null;
  const root = document.documentElement;
  const wall = (pageTime) => performance.timeOrigin + pageTime;
  const isReady = () => root.dataset.ready === 'true';
  const ready = isReady() ? Promise.resolve(null) : new Promise((done) => {
    new MutationObserver((changes, observer) => {
      if (isReady()) { observer.disconnect(); done(wall(performance.now())); }
    }).observe(root, { attributes: true, attributeFilter: ['data-ready'] });
  });
  const loadStart = () => performance.getEntriesByType('navigation')[0]?.loadEventStart ?? 0;
  const loaded = loadStart() > 0 ? Promise.resolve(wall(loadStart())) : new Promise((done) => {
    addEventListener('load', () => setTimeout(() => done(wall(loadStart()))));
  });
  return Promise.all([ready, loaded]).then(([readyWall, loadWall]) => ({ readyWall, loadWall }));
`;

async function measureAppReady(binary, env) {
  const spawnFile = join(env.HOME, 'spawned-at');
  const driver = await WebDriver.start({ env: { ...env, KORVANE_REAL_BINARY: binary, KORVANE_SPAWN_FILE: spawnFile } });
  try {
    const session = await driver.newSession(stampLaunch, ['--automation']);
    let times = null;
    for (let attempt = 0; attempt < 500 && !times; attempt += 1) {
      times = await session.execute(WAIT_FOR_READY).catch(() => null);
    }
    const spawnedWall = Number(BigInt(readFileSync(spawnFile, 'utf8').trim()) / 1000n) / 1000;
    await session.quit().catch(() => {});
    return {
      loadMs: times.loadWall - spawnedWall,
      readyMs: times.readyWall === null ? null : times.readyWall - spawnedWall,
    };
  } finally {
    await driver.stop();
  }
}

// Serves the UI files as the browser tests do, with the tests' fake host and a reporter of the
// page's load and ready times put at the top of index.html.
function reportTimes() {
  const send = (what, pageTime) => navigator.sendBeacon(`/bench-times/${what}`, String(performance.timeOrigin + pageTime));
  new MutationObserver((changes, observer) => {
    if (document.documentElement.dataset.ready !== 'true') return;
    observer.disconnect();
    send('ready', performance.now());
  }).observe(document.documentElement, { attributes: true, attributeFilter: ['data-ready'] });
  addEventListener('load', () => setTimeout(() => send('loaded', performance.getEntriesByType('navigation')[0].loadEventStart)));
}

async function startChromiumServer() {
  const files = await startStaticServer();
  const injected = `<head>\n  <script>(${installFakeHost})({});(${reportTimes})();</script>`;
  let waiting = null;
  const times = {};
  const server = createServer(async (request, response) => {
    const { pathname } = new URL(request.url, 'http://127.0.0.1');
    if (pathname.startsWith('/bench-times/')) {
      let body = '';
      for await (const chunk of request) body += chunk;
      times[pathname.slice('/bench-times/'.length)] = Number(body);
      response.end();
      if (times.ready !== undefined && times.loaded !== undefined) waiting?.({ ...times });
      return;
    }
    const answer = await fetch(`${files.origin}${request.url}`);
    let body = Buffer.from(await answer.arrayBuffer());
    if (pathname === '/index.html') body = Buffer.from(body.toString('utf8').replace('<head>', injected));
    response.writeHead(answer.status, { 'content-type': answer.headers.get('content-type') });
    response.end(body);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return {
    url: `http://127.0.0.1:${server.address().port}/index.html`,
    nextTimes() {
      for (const key of Object.keys(times)) delete times[key];
      return new Promise((done) => { waiting = done; });
    },
    async close() {
      await new Promise((done) => server.close(done));
      await files.close();
    },
  };
}

const CHROMIUM_ARGS = [
  '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--no-default-browser-check',
  '--disable-background-networking', '--disable-component-update', '--disable-sync', '--password-store=basic',
  '--window-size=1200,760',
];

async function measureChromium(server, env, profile) {
  const times = server.nextTimes();
  const spawnedWall = performance.timeOrigin + performance.now();
  const child = spawn(chromium, [...CHROMIUM_ARGS, `--user-data-dir=${profile}`, `--app=${server.url}`], { env, stdio: 'ignore' });
  const exited = new Promise((done, fail) => child.on('exit', (code) => fail(new Error(`chromium exited with ${code}`))));
  const { ready, loaded } = await Promise.race([times, exited]);
  await sleep(3000);
  const memory = memoryOf(child.pid);
  await stop(child);
  return { loadMs: loaded - spawnedWall, readyMs: ready - spawnedWall, ...memory };
}

async function measureMiniBrowser(env) {
  const child = spawn(miniBrowser, ['about:blank'], { env, stdio: 'ignore' });
  await sleep(4000);
  const memory = memoryOf(child.pid);
  await stop(child);
  return memory;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const fixed = (value) => value.toFixed(1);

const home = mkdtempSync(join(tmpdir(), 'korvane-bench-'));
const xvfb = await startXvfb();
const baseEnv = { ...process.env, DISPLAY: xvfb.display };
delete baseEnv.WAYLAND_DISPLAY;
// A profile per binary, so that each one's first run is cold.
const envFor = (index) => {
  const profile = join(home, String(index));
  mkdirSync(profile, { recursive: true });
  return {
    ...baseEnv, HOME: profile,
    XDG_DATA_HOME: join(profile, 'data'), XDG_CACHE_HOME: join(profile, 'cache'), XDG_CONFIG_HOME: join(profile, 'config'),
  };
};
const chromiumServer = await startChromiumServer();
const chromiumProfile = join(home, 'chromium');
const ratio = (app, browser) => `${(app / browser).toFixed(2)}x`;
try {
  const results = binaries.map(() => []);
  const driven = [];
  const browser = [];
  const kinds = [
    ...binaries.map((binary, index) => async () => results[index].push(await measureApp(binary, envFor(index)))),
    async () => driven.push(await measureAppReady(binaries[0], envFor('driven'))),
    async () => browser.push(await measureChromium(chromiumServer, baseEnv, chromiumProfile)),
  ];
  for (let run = 0; run < runs; run += 1) {
    const order = run % 2 === 1 ? [...kinds].reverse() : kinds;
    for (const launch of order) await launch();
  }
  const warmLoads = [];
  const memory = [];
  for (const [index, binary] of binaries.entries()) {
    const [cold, ...warm] = results[index];
    const appRss = median(warm.map((r) => r.rssMb));
    const appPss = median(warm.map((r) => r.pssMb));
    memory.push({ appRss, appPss });
    warmLoads.push(median(warm.map((r) => r.loadMs)));
    if (binaries.length > 1) console.log(`${binary}:`);
    console.log(`load, cold start:        ${fixed(cold.loadMs)} ms`);
    console.log(`load, warm (median of ${warm.length}): ${fixed(warmLoads[index])} ms   goal < 500 ms   runs: ${warm.map((r) => fixed(r.loadMs)).join(' ')}`);
    console.log(`idle memory, app + ${warm[0].processes - 1} helper processes: RSS ${fixed(appRss)} MB, PSS ${fixed(appPss)} MB   goal < 150 MB`);
    if (index > 0) console.log(`warm load / first binary's: ${(warmLoads[index] / warmLoads[0]).toFixed(3)}x`);
  }

  const [, ...drivenWarm] = driven;
  const readies = drivenWarm.map((r) => r.readyMs).filter((ms) => ms !== null);
  const drivenLoad = median(drivenWarm.map((r) => r.loadMs));
  console.log(`app launched by WebKitWebDriver, warm (median of ${drivenWarm.length}): spawn to load event ${fixed(drivenLoad)} ms, `
    + `spawn to ready ${readies.length ? `${fixed(median(readies))} ms` : 'not seen'} (${drivenWarm.length - readies.length} runs ready before the driver could look)`);
  console.log(`  runs, load: ${drivenWarm.map((r) => fixed(r.loadMs)).join(' ')}   ready: ${readies.map(fixed).join(' ')}`);
  const [browserCold, ...browserWarm] = browser;
  const browserLoad = median(browserWarm.map((r) => r.loadMs));
  const browserReady = median(browserWarm.map((r) => r.readyMs));
  const browserRss = median(browserWarm.map((r) => r.rssMb));
  const browserPss = median(browserWarm.map((r) => r.pssMb));
  console.log(`Chromium --app, cold: load ${fixed(browserCold.loadMs)} ms, ready ${fixed(browserCold.readyMs)} ms`);
  console.log(`Chromium --app, warm (median of ${browserWarm.length}): spawn to load event ${fixed(browserLoad)} ms, spawn to ready ${fixed(browserReady)} ms`);
  console.log(`  runs, load: ${browserWarm.map((r) => fixed(r.loadMs)).join(' ')}   ready: ${browserWarm.map((r) => fixed(r.readyMs)).join(' ')}`);
  console.log(`  idle memory, browser + ${browserWarm[0].processes - 1} helper processes: RSS ${fixed(browserRss)} MB, PSS ${fixed(browserPss)} MB`);
  const [{ appRss, appPss }] = memory;
  console.log('app / Chromium app mode:');
  console.log(`  load, app alone (host's stamp) / Chromium: ${ratio(warmLoads[0], browserLoad)}`);
  console.log(`  load, app under the driver / Chromium:      ${ratio(drivenLoad, browserLoad)}`);
  if (readies.length) {
    // The driver's own session costs the app time before its page loads; what the page does
    // between its load event and ready does not depend on it.
    const readyAfterLoad = median(drivenWarm.filter((r) => r.readyMs !== null).map((r) => r.readyMs - r.loadMs));
    console.log(`  ready, app under the driver / Chromium:     ${ratio(median(readies), browserReady)}   goal <= 0.5x`);
    console.log(`  ready, app alone (its load + ${fixed(readyAfterLoad)} ms from load to ready under the driver = ${fixed(warmLoads[0] + readyAfterLoad)} ms) / Chromium: `
      + `${ratio(warmLoads[0] + readyAfterLoad, browserReady)}   goal <= 0.5x`);
  }
  console.log(`  idle memory: PSS ${ratio(appPss, browserPss)}, RSS ${ratio(appRss, browserRss)}   goal <= 0.35x`);
  if (existsSync(miniBrowser)) {
    const floor = await measureMiniBrowser(envFor(binaries.length));
    console.log(`engine floor (MiniBrowser about:blank): RSS ${fixed(floor.rssMb)} MB, PSS ${fixed(floor.pssMb)} MB`);
    console.log(`ratio app / floor: RSS ${(appRss / floor.rssMb).toFixed(2)}x, PSS ${(appPss / floor.pssMb).toFixed(2)}x`);
  }
  console.log(await import('node:os').then(({ loadavg }) => `load average ${loadavg().map((v) => v.toFixed(1)).join(' ')}`));
} finally {
  await chromiumServer.close();
  await xvfb.stop();
  rmSync(home, { recursive: true, force: true });
}
