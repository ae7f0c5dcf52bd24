// A 50 MB JSON answer in the response panel of the real app (WebKitGTK, the real host, a
// loopback server), beside Chromium's fetch of the same body in the same run.
//
// Each round runs two scenes in the app. In both, a click on Send asks for the 50 MB body and
// the page times, from the click:
//   arrived     the answer announced to the page (the body string in hand, its record made);
//   coloured    the first screen of the body drawn with its token colours, and painted;
//   scrollable  the view scrolled to the very end and its last line drawn, and painted;
// and, while all that runs, how late a timer asked for every 10 ms fires: a main-thread task of
// 100 ms shows as a timer 100 ms late (WebKit has no long-task observer; where the engine has
// one, its longest task is reported too).
// Then the scene lets go of the body: "close" closes the tab and sends a small request from
// another; "resend" sends the same tab again and gets a small answer. After 10 s of quiet the
// resident memory of the app and its web process is compared with what it was just before the
// click.
//
// Memory: the resident set of the app's process and of its web process, sampled every 20 ms
// from /proc during each scene (the network process is not on this road and is left out);
// "peak" is the highest sample from the click to the last line drawn, less the idle level taken
// once before the first scene, so that what an earlier scene left counts too; "the road alone"
// is the same around a bare send_request whose body is only taken into a string. Chromium:
// fetch(url).text() of the same body, and its renderer's peak.
//
// The small call: the round trip of file_exists, and of a command the host does not know
// (answered at once, without the file thread), 500 of each.
//
// Usage: node bench/ui-large-body.mjs [rounds] [quiet seconds]      (defaults 2 and 10)
import { createServer } from 'node:http';
import { setTimeout as sleep } from 'node:timers/promises';
import { openRealApp, openChromium, summary, machineLoad } from './support/engines.mjs';
import { jsonOfSize } from './support/bodies.mjs';
import { descendants, commandName, commandLine, residentMb } from './support/processes.mjs';

const rounds = Number(process.argv[2] ?? 2);
const SETTLE_MS = Number(process.argv[3] ?? 10) * 1000;
const MB = 1024 * 1024;
const big = Buffer.from(jsonOfSize(50 * MB));
const small = Buffer.from(JSON.stringify({ ok: true }));
// The text the page holds: the body decoded from UTF-8, at least.
const bigChars = big.toString('utf8').length;
// "/alternate" answers the big body and the small one in turn.
let alternateBig = true;
// Every big answer ends with a row of its own, so no two are the same text and nothing the page
// kept of one can stand for the next.
let served = 0;

const server = createServer((request, response) => {
  request.resume();
  let sendBig = request.url === '/big';
  if (request.url === '/alternate') {
    sendBig = alternateBig;
    alternateBig = !alternateBig;
  }
  response.writeHead(200, { 'content-type': 'application/json', 'access-control-allow-origin': '*' });
  if (!sendBig) {
    response.end(small);
    return;
  }
  served += 1;
  response.write(big.subarray(0, big.length - 1));
  response.end(`,${JSON.stringify({ served })}]`);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}`;

function startSampler(pids) {
  const samples = [];
  const timer = setInterval(() => samples.push({ at: Date.now(), mb: residentMb(pids) }), 20);
  return { samples, stop: () => clearInterval(timer) };
}

const between = (samples, from, to) => samples.filter(({ at }) => at >= from && at <= to).map(({ mb }) => mb);
const last = (values) => values[values.length - 1];

async function setup({ base: address }) {
  const { replaceWorkspace } = await import('/js/actions/datafile.js');
  const request = (id, path) => ({
    id, name: path, method: 'GET', url: `${address}/${path}`, params: [], headers: [], body: '', bodyType: 'json', formData: [], auth: { type: 'none' },
  });
  replaceWorkspace({
    collections: [{ id: 'c', name: 'Bench', open: true, baseUrl: '', requests: [request('big', 'big'), request('alternate', 'alternate'), request('small', 'small')] }],
    environments: [], activeEnvId: null,
  });
  return {};
}

// One scene in the app's page: send the big body, time it to the last line, let it go, settle.
async function scene({ reqId, then, bigChars: expected, settleMs }, { nextFrameDone }) {
  const { store, onChange } = await import('/js/store.js');
  const { loadRequest, closeTab } = await import('/js/actions/tabs.js');
  const wall = () => performance.timeOrigin + performance.now();
  const pause = (ms) => new Promise((done) => setTimeout(done, ms));
  const frame = () => new Promise((done) => requestAnimationFrame(done));
  const button = document.querySelector('#send-btn');
  const sendAndWait = async () => {
    button.click();
    await pause(0);
    while (button.disabled) await pause(20);
  };

  loadRequest('small');
  await sendAndWait();
  loadRequest(reqId);
  await nextFrameDone();
  await pause(1000);

  const late = [];
  let watching = true;
  let tick = performance.now();
  const beat = () => {
    const now = performance.now();
    late.push(now - tick - 10);
    tick = now;
    if (watching) setTimeout(beat, 10);
  };
  setTimeout(beat, 10);
  const tasks = [];
  let observer = null;
  if (PerformanceObserver.supportedEntryTypes?.includes('longtask')) {
    observer = new PerformanceObserver((list) => tasks.push(...list.getEntries().map((entry) => entry.duration)));
    observer.observe({ entryTypes: ['longtask'] });
  }
  let arrivedAt = 0;
  const stop = onChange('response', () => { arrivedAt = performance.now(); });

  const clickWall = wall();
  const start = performance.now();
  button.click();
  const scroller = document.getElementById('res-body');
  while (!scroller.querySelector('.lt-line .json-key')) await frame();
  await nextFrameDone();
  const colouredAt = performance.now();
  scroller.scrollTop = scroller.scrollHeight;
  const lastLine = () => scroller.querySelector('.lt-line:last-child')?.textContent;
  while (lastLine() !== ']') {
    await frame();
    scroller.scrollTop = scroller.scrollHeight;
  }
  await nextFrameDone();
  const scrolledAt = performance.now();
  const scrolledWall = wall();
  watching = false;
  stop();
  observer?.disconnect();
  const length = store.lastResponseText?.length;
  if (!(length > expected)) throw new Error(`the body has ${length} characters, fewer than ${expected}`);
  while (button.disabled) await pause(20);

  if (then === 'close') {
    closeTab(store.activeTabIdx);
    loadRequest('small');
  }
  await sendAndWait();
  if (store.lastResponseText?.length >= expected) throw new Error('the big body is still shown');
  await pause(settleMs);
  return {
    arrived: [arrivedAt - start], coloured: [colouredAt - start], scrollable: [scrolledAt - start],
    worstLate: [Math.max(...late)], lateOver100: [late.filter((ms) => ms > 100).length],
    longestTask: tasks.length ? [Math.max(...tasks)] : [],
    stamps: { clickWall, scrolledWall, endWall: wall() },
  };
}

// The engine's clock is coarse (a millisecond in WebKit): calls are timed in batches of 100 and
// each batch gives the mean of its calls.
async function smallCalls() {
  const { invoke } = window.__KORVANE__.core;
  const batches = async (run) => {
    const out = [];
    for (let batch = 0; batch < 5; batch += 1) {
      const start = performance.now();
      for (let index = 0; index < 100; index += 1) await run().catch(() => {});
      out.push((performance.now() - start) / 100);
    }
    return out;
  };
  return {
    fileExists: await batches(() => invoke('file_exists', { path: '/' })),
    unknown: await batches(() => invoke('no_such_command', {})),
  };
}

// The road alone: the body from the host into a string in the page, nothing drawn.
async function bareSend({ url }) {
  const answer = await window.__KORVANE__.core.invoke('send_request', { opts: { method: 'GET', url, headers: {} } });
  return answer.body.length;
}

async function chromiumFetch({ url }) {
  const start = performance.now();
  const text = await fetch(url, { cache: 'no-store' }).then((response) => response.text());
  const took = performance.now() - start;
  if (text.length === 0) throw new Error('no body');
  return took;
}

const rendererPids = () => descendants(process.pid).filter((pid) => commandLine(pid).join(' ').includes('--type=renderer'));

function appPids(driverPid) {
  const names = new Map(descendants(driverPid).map((pid) => [pid, commandName(pid)]));
  return [...names].filter(([, name]) => name === 'korvane' || name.startsWith('WebKitWebProces')).map(([pid]) => pid);
}

const fmt = (value) => (value >= 100 ? value.toFixed(0) : value.toFixed(1));
const line = (label, values, unit = 'ms') => {
  if (!values.length) {
    console.log(`${label.padEnd(44)}—`);
    return;
  }
  const { median, min, max } = summary(values);
  console.log(`${label.padEnd(44)}${fmt(median)} ${unit} (${fmt(min)}–${fmt(max)}, ${values.length} runs)`);
};

let app = null;
let chromium = null;
try {
  app = await openRealApp();
  chromium = await openChromium();
  await app.run(setup.toString(), { base });
  const pids = appPids(app.driverPid);
  // Idle: the app and its web process with the page up and nothing large yet, the level every
  // peak is measured from (a scene's own start may still hold what an earlier one left).
  const idleSampler = startSampler(pids);
  await sleep(1500);
  idleSampler.stop();
  const idle = summary(idleSampler.samples.map(({ mb }) => mb)).median;
  const figures = { arrived: [], coloured: [], scrollable: [], worstLate: [], lateOver100: [], longestTask: [], peak: [], roadPeak: [], returned: {}, fetch: [], chromiumPeak: [] };
  for (let round = 0; round < rounds; round += 1) {
    for (const then of ['close', 'resend']) {
      const sampler = startSampler(pids);
      await sleep(200);
      const result = await app.run(scene.toString(), { reqId: then === 'close' ? 'big' : 'alternate', then, bigChars, settleMs: SETTLE_MS });
      sampler.stop();
      const { clickWall, scrolledWall, endWall } = result.stamps;
      const before = last(between(sampler.samples, 0, clickWall));
      const peak = Math.max(...between(sampler.samples, clickWall, scrolledWall));
      const after = summary(between(sampler.samples, endWall - 1000, endWall)).median;
      figures.peak.push(peak - idle);
      (figures.returned[then] ??= []).push(after - before);
      for (const name of ['arrived', 'coloured', 'scrollable', 'worstLate', 'lateOver100', 'longestTask']) figures[name].push(...result[name]);
    }
    const roadSampler = startSampler(pids);
    await sleep(500);
    await app.run(bareSend.toString(), { url: `${base}/big` });
    await sleep(100);
    roadSampler.stop();
    figures.roadPeak.push(Math.max(...roadSampler.samples.map(({ mb }) => mb)) - idle);

    const renderers = rendererPids();
    const sampler = startSampler(renderers);
    await sleep(200);
    const before = sampler.samples.length ? last(sampler.samples).mb : residentMb(renderers);
    figures.fetch.push(await chromium.run(chromiumFetch.toString(), { url: `${base}/big` }));
    sampler.stop();
    figures.chromiumPeak.push(Math.max(...sampler.samples.map(({ mb }) => mb)) - before);
  }
  const calls = await app.run(smallCalls.toString(), {});

  const bodyMb = big.length / MB;
  console.log(`${(bodyMb).toFixed(1)} MB JSON body, ${rounds} rounds of two scenes; ${await machineLoad()}`);
  line('arrived (click → answer in the page)', figures.arrived);
  line('Chromium fetch(url).text()', figures.fetch);
  console.log(`${'arrived / Chromium fetch'.padEnd(44)}${(summary(figures.arrived).median / summary(figures.fetch).median).toFixed(2)}×`);
  line('coloured first screen (from the click)', figures.coloured);
  line('whole body scrollable, last line (from the click)', figures.scrollable);
  line('coloured, after the answer arrived', figures.coloured.map((ms, index) => ms - figures.arrived[index]));
  line('scrollable, after the answer arrived', figures.scrollable.map((ms, index) => ms - figures.arrived[index]));
  line('latest 10 ms timer (main thread held)', figures.worstLate);
  line('timers more than 100 ms late', figures.lateOver100, 'times');
  line('longest task (long-task observer)', figures.longestTask);
  line('peak memory above idle, app + web process', figures.peak, 'MB');
  console.log(`${'idle, app + web process'.padEnd(44)}${fmt(idle)} MB`);
  console.log(`${'peak / body'.padEnd(44)}${(summary(figures.peak).median / bodyMb).toFixed(2)}×`);
  line('the road alone: peak above idle, no drawing', figures.roadPeak, 'MB');
  console.log(`${'road peak / body'.padEnd(44)}${(summary(figures.roadPeak).median / bodyMb).toFixed(2)}×`);
  line('Chromium renderer peak above idle (fetch)', figures.chromiumPeak, 'MB');
  line(`memory ${SETTLE_MS / 1000} s after closing the tab`, figures.returned.close, 'MB');
  line(`memory ${SETTLE_MS / 1000} s after the tab sent again`, figures.returned.resend, 'MB');
  line('small call: file_exists round trip', calls.fileExists);
  line('small call: unknown command round trip', calls.unknown);
} finally {
  await app?.close().catch(() => {});
  await chromium?.close().catch(() => {});
  server.close();
}
