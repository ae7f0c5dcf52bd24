// Runs one in-page measurement in both engines and reports them side by side: the real app
// (WebKitGTK, driven through WebKitWebDriver under Xvfb), which is what users run, and Chromium
// (the browser-test harness, with the fake host), kept as a reference.
//
// A measurement is an async function run inside the page, given one argument (the bench's
// `args` plus `paths`, the place of each of the bench's files in that engine). It returns an
// object whose arrays are samples in milliseconds, named by figure; other members are kept as
// facts about the run. Both engines stay open for the whole run and take turns, round after
// round in alternating order, so that the load of a shared machine falls on both alike.
import { mkdir, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { startDesktop } from '../../support/app/app.mjs';
import { startHarness, openApp } from '../../support/page/app.js';

export const ENGINES = ['app', 'chromium'];

export function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return { median: sorted[Math.floor(sorted.length / 2)], min: sorted[0], max: sorted[sorted.length - 1], count: sorted.length };
}

export function machineLoad() {
  return import('node:os').then(({ loadavg, cpus }) => {
    const [one, five] = loadavg();
    return `load average ${one.toFixed(1)} (1 min), ${five.toFixed(1)} (5 min) on ${cpus().length} cores`;
  });
}

const waitFor = async (check, what) => {
  for (let attempt = 0; attempt < 600; attempt += 1) {
    if (await check()) return;
    await new Promise((done) => setTimeout(done, 100));
  }
  throw new Error(`timed out waiting for ${what}`);
};

// launch: the app's launch options (support/app/app.mjs), e.g. the window's secret for a
// bench that speaks the host API object's part itself.
export async function openRealApp(files = {}, launch = {}) {
  const desktop = await startDesktop();
  const paths = {};
  for (const [name, text] of Object.entries(files)) {
    paths[name] = join(desktop.home, 'bench', name.replace(/^\/+/, ''));
    await mkdir(dirname(paths[name]), { recursive: true });
    await writeFile(paths[name], text);
  }
  const app = await desktop.launch(launch);
  // A benchmark's script runs far longer than WebDriver's default 30 s allowance.
  await app.setScriptTimeout(30 * 60 * 1000);
  await waitFor(() => app.execute('return document.documentElement.dataset.ready === "true";'), 'the page to be ready');
  return {
    paths,
    driverPid: app.driverPid,
    run: (source, arg) => app.execute(`return (${inPage(source)})(arguments[0]);`, [arg]),
    async close() {
      await app.quit();
      await desktop.stop();
    },
  };
}

export async function openChromium(files = {}, host = {}) {
  const harness = await startHarness();
  const paths = Object.fromEntries(Object.keys(files).map((name) => [name, name]));
  const { page, context } = await openApp(harness, { ...host, files: { ...host.files, ...files } });
  return {
    paths,
    page,
    run: (source, arg) => page.evaluate(`(${inPage(source)})(${JSON.stringify(arg)})`),
    async close() {
      await context.close();
      await harness.close();
    },
  };
}

function merge(into, result) {
  for (const [name, value] of Object.entries(result)) {
    if (Array.isArray(value)) into[name] = [...(into[name] ?? []), ...value];
    else into[name] = value;
  }
}

// Options:
//   measure(arg, tools)  the in-page measurement (an async function; its source is sent to the
//                    page, so it can use nothing from here); tools: see pageTools below
//   setup(arg, tools)    optional, run once per engine before the first round (same rules)
//   args             plain data handed to both (workspaces, counts)
//   files            { name: text } readable through read_data: on disk for the app, in the fake
//                    host for Chromium; the page finds each one's path in arg.paths[name]
//   chromiumHost     more fake-host options for Chromium (see support/page/fake-host.js)
//   rounds           turns per engine (default 3); each turn runs `measure` once
// Returns { app, chromium }: each the merged results of its turns.
export async function inBothEngines({ measure, setup, args = {}, files = {}, chromiumHost = {}, launch = {}, rounds = 3 }) {
  const engines = {};
  try {
    engines.app = await openRealApp(files, launch);
    engines.chromium = await openChromium(files, chromiumHost);
    const results = { app: {}, chromium: {} };
    for (const engine of ENGINES) {
      if (setup) merge(results[engine], await engines[engine].run(setup.toString(), { ...args, paths: engines[engine].paths }));
    }
    for (let round = 0; round < rounds; round += 1) {
      const order = round % 2 === 0 ? ENGINES : [...ENGINES].reverse();
      for (const engine of order) {
        merge(results[engine], await engines[engine].run(measure.toString(), { ...args, paths: engines[engine].paths, round }));
      }
    }
    return results;
  } finally {
    for (const engine of Object.values(engines)) await engine.close().catch(() => {});
  }
}

const fixed = (value) => (value >= 100 ? value.toFixed(0) : value.toFixed(1));
const cell = (values) => {
  if (!values?.length) return '—';
  const { median, min, max } = summary(values);
  return `${fixed(median)} ms (${fixed(min)}–${fixed(max)})`;
};

// Prints one line per figure: the app's median and range, Chromium's, and app / Chromium.
// `figures` is a list of [label, name] (name: the key of the samples in the results).
// The three report rows of a figure timed as measured() times it: the script alone, with the style
// and layout it causes, and to the end of the next frame (name0, name1, name2).
export const threeFigures = (label, name) => [
  [label, `${name}0`],
  ['  with the style and layout it causes', `${name}1`],
  ['  to the end of the next frame (incl. its wait)', `${name}2`],
];

export function report(results, figures) {
  const width = Math.max(...figures.map(([label]) => label.length)) + 2;
  console.log(`${''.padEnd(width)}${'app (WebKitGTK)'.padEnd(26)}${'Chromium'.padEnd(26)}app / Chromium`);
  for (const [label, name] of figures) {
    const app = results.app[name];
    const chromium = results.chromium[name];
    const ratio = app?.length && chromium?.length && summary(chromium).median > 0 ? `${(summary(app).median / summary(chromium).median).toFixed(2)}×` : '—';
    console.log(`${label.padEnd(width)}${cell(app).padEnd(26)}${cell(chromium).padEnd(26)}${ratio}`);
  }
}

// In-page helpers handed to every measurement as its second argument: `nextFrameDone()`
// resolves once the next frame has been rendered; `timed(run)` gives the three usual figures of
// an action: its script; the script and the style and layout it forces; and up to the end of the
// next frame, the wait for that frame included (work the engine does only at a frame, such as
// paint, lands there). Work left over from before is settled first so it is not counted.
function pageTools() {
  const nextFrameDone = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done)));
  const timed = async (run) => {
    await nextFrameDone();
    void document.body.offsetHeight;
    const start = performance.now();
    const pending = run();
    const ran = performance.now();
    void document.body.offsetHeight;
    const laidOut = performance.now();
    await pending;
    await nextFrameDone();
    return [ran - start, laidOut - start, performance.now() - start];
  };
  return { nextFrameDone, timed };
}

const inPage = (source) => `(arg) => (${source})(arg, (${pageTools})())`;
