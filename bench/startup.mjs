// Start-up time and idle memory of the real app under Xvfb.
//
// Load time: from just before the process is spawned until the web view reports the UI
// document loaded (the app prints a CLOCK_MONOTONIC stamp when KORVANE_REPORT_LOAD is set;
// process.hrtime reads the same clock). The first run starts with an empty profile (cold);
// the others reuse it (warm).
// Memory: resident and proportional set size of the app and every process it started (the
// web and network processes), 3 s after load. Baseline from the same run: WebKitGTK's own
// MiniBrowser showing about:blank, the floor any app on this engine starts from.
//
// Comparing builds: given several binaries, each round launches every one of them, in an
// order that alternates from round to round, each with a profile of its own; the report adds
// each one's warm load time as a ratio to the first binary's.
//
// Usage: node bench/startup.mjs [runs] [binary ...]
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';
import { startXvfb } from '../tests/e2e/support/xvfb.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const miniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const runs = Number(process.argv[2] ?? 6);
const binaries = process.argv.length > 3 ? process.argv.slice(3).map((path) => resolve(path)) : [join(root, 'build/korvane')];

function descendants(pid) {
  const all = [pid];
  for (const task of readdirSync(`/proc/${pid}/task`)) {
    const children = readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8').trim();
    for (const child of children ? children.split(' ') : []) all.push(...descendants(Number(child)));
  }
  return all;
}

function memoryOf(pid) {
  let rss = 0;
  let pss = 0;
  for (const id of descendants(pid)) {
    const rollup = readFileSync(`/proc/${id}/smaps_rollup`, 'utf8');
    rss += Number(/^Rss:\s+(\d+)/m.exec(rollup)[1]);
    pss += Number(/^Pss:\s+(\d+)/m.exec(rollup)[1]);
  }
  return { rssMb: rss / 1024, pssMb: pss / 1024, processes: descendants(pid).length };
}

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
  return {
    ...baseEnv, HOME: profile,
    XDG_DATA_HOME: join(profile, 'data'), XDG_CACHE_HOME: join(profile, 'cache'), XDG_CONFIG_HOME: join(profile, 'config'),
  };
};
try {
  const results = binaries.map(() => []);
  for (let run = 0; run < runs; run += 1) {
    const order = binaries.map((_, index) => index);
    if (run % 2 === 1) order.reverse();
    for (const index of order) results[index].push(await measureApp(binaries[index], envFor(index)));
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
  if (existsSync(miniBrowser)) {
    const floor = await measureMiniBrowser(envFor(binaries.length));
    console.log(`engine floor (MiniBrowser about:blank): RSS ${fixed(floor.rssMb)} MB, PSS ${fixed(floor.pssMb)} MB`);
    const [{ appRss, appPss }] = memory;
    console.log(`ratio app / floor: RSS ${(appRss / floor.rssMb).toFixed(2)}x, PSS ${(appPss / floor.pssMb).toFixed(2)}x`);
  }
} finally {
  await xvfb.stop();
  rmSync(home, { recursive: true, force: true });
}
