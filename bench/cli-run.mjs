// `korvane run` against its baselines, all measured in this run against one loopback server
// (in this process; every client is a child process of its own):
//   1. 1,000 requests with 3 checks each through `korvane run` (the runner's own duration from
//      its JSON results, and the whole process) against 1,000 bare sends of the engine
//      (korvane_http_bench's sequential engine side: the command table, no script) and a Node
//      script sending the same requests with fetch one after another. Goals: run / engine at
//      most 1.3, run / fetch below 1. Three rounds, the order turned each round; medians.
//   2. Start-up: `korvane run` on an empty collection, launch to exit, beside `korvane
//      --version` (the same binary loading its libraries and doing nothing). Goal: under 150 ms.
// Build first: cmake --build --preset default --target korvane korvane_http_bench
import { createServer } from 'node:http';
import { spawn } from 'node:child_process';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const ROOT = new URL('../', import.meta.url).pathname;
const KORVANE = process.env.KORVANE_BINARY ?? join(ROOT, 'build/korvane');
const ENGINE_BENCH = join(ROOT, 'build/bench/http/korvane_http_bench');
const REQUESTS = 1000;
const ROUNDS = 3;
const STARTS = 15;
// The engine bench's client checks for a 13-byte body.
const BODY = '{"count":300}';

const server = createServer((req, res) => {
  req.resume();
  req.on('end', () => {
    res.writeHead(200, { 'content-type': 'application/json' });
    res.end(BODY);
  });
});
await new Promise((done) => server.listen(0, '127.0.0.1', done));
const url = `http://127.0.0.1:${server.address().port}/items`;
const dir = mkdtempSync(join(tmpdir(), 'korvane-bench-run-'));

function child(command, args) {
  return new Promise((done, fail) => {
    const started = process.hrtime.bigint();
    const env = { ...process.env };
    delete env.DISPLAY;
    const proc = spawn(command, args, { env, stdio: ['ignore', 'pipe', 'inherit'] });
    let stdout = '';
    proc.stdout.on('data', (chunk) => { stdout += chunk; });
    proc.on('error', fail);
    proc.on('close', (status) => done({ status, stdout, wallMs: Number(process.hrtime.bigint() - started) / 1e6 }));
  });
}

const checks = [
  { on: 'status', op: 'eq', value: '200' },
  { on: 'json', target: '$.count', op: 'eq', value: '300' },
  { on: 'header', target: 'content-type', op: 'contains', value: 'json' },
];
const requests = Array.from({ length: REQUESTS }, (_, index) => ({
  id: `r${index}`, name: `Item ${index}`, method: 'GET', url, params: [], headers: [], body: '', bodyType: 'json', formData: [],
  auth: { type: 'none' }, checks,
}));
const dataFile = join(dir, 'bench.json');
writeFileSync(dataFile, JSON.stringify({ layoutVersion: 2, collections: [{ id: 'c', name: 'Bench', baseUrl: '', requests }], environments: [], activeEnvId: null }));
const emptyFile = join(dir, 'empty.json');
writeFileSync(emptyFile, JSON.stringify({ layoutVersion: 2, collections: [{ id: 'e', name: 'Empty', baseUrl: '', requests: [] }], environments: [], activeEnvId: null }));
const fetchScript = join(dir, 'fetch-loop.mjs');
writeFileSync(fetchScript, `
const url = process.argv[2];
for (let i = 0; i < 20; i += 1) await (await fetch(url)).text();
const start = performance.now();
for (let i = 0; i < ${REQUESTS}; i += 1) {
  const response = await fetch(url);
  const body = await response.text();
  if (response.status !== 200 || body.length !== 13) process.exit(1);
}
console.log(performance.now() - start);
`);

const sides = {
  async run() {
    const { status, stdout, wallMs } = await child(KORVANE, ['run', dataFile, '--reporter', 'json', '--no-log']);
    if (status !== 0) throw new Error(`korvane run ended with ${status}`);
    return { ms: JSON.parse(stdout).durationMs, wallMs };
  },
  async engine() {
    const { status, stdout } = await child(ENGINE_BENCH, ['sequential-engine', url]);
    const ms = Number(stdout.trim().split(' ')[0]);
    if (status !== 0 || !(ms > 0)) throw new Error('the engine bench failed');
    return { ms };
  },
  async fetch() {
    const { status, stdout } = await child(process.execPath, [fetchScript, url]);
    if (status !== 0) throw new Error('the fetch loop failed');
    return { ms: Number(stdout) };
  },
};

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const times = { run: [], runProcess: [], engine: [], fetch: [] };
const order = ['run', 'engine', 'fetch'];
for (let round = 0; round < ROUNDS; round += 1) {
  for (const side of round % 2 === 0 ? order : [...order].reverse()) {
    const measured = await sides[side]();
    times[side].push(measured.ms);
    if (side === 'run') times.runProcess.push(measured.wallMs);
  }
}

const starts = { empty: [], version: [] };
for (let index = 0; index < STARTS; index += 1) {
  starts.empty.push((await child(KORVANE, ['run', emptyFile, '--no-log'])).wallMs);
  starts.version.push((await child(KORVANE, ['--version'])).wallMs);
}
server.close();
rmSync(dir, { recursive: true, force: true });

const fixed = (value) => value.toFixed(2);
const run = median(times.run);
console.log(`1. ${REQUESTS} requests, 3 checks each (medians of ${ROUNDS} rounds, ms: run ${run.toFixed(0)}, process ${median(times.runProcess).toFixed(0)}, engine ${median(times.engine).toFixed(0)}, fetch ${median(times.fetch).toFixed(0)})`);
console.log(`   run / bare engine sends: ${fixed(run / median(times.engine))} (goal ≤ 1.3)`);
console.log(`   run / node fetch loop:   ${fixed(run / median(times.fetch))} (goal < 1)`);
console.log(`2. start-up, median of ${STARTS}: korvane run on an empty collection ${median(starts.empty).toFixed(0)} ms (goal < 150), korvane --version ${median(starts.version).toFixed(0)} ms; ratio ${fixed(median(starts.empty) / median(starts.version))}`);
