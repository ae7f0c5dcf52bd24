// Data file costs in the page, measured in Chromium: a workspace of 50 collections of 100
// requests read through the (fake, in-page) bridge, parsed, migrated and adopted, including the
// sidebar redraw; and the data file text produced for one write.
//
//   node bench/ui-data-file.mjs [runs]      (default 15 runs; medians and ranges are reported)
import { startHarness, openApp } from '../tests/ui-browser/support/app.js';
import { dataFileText } from '../ui/js/core/datafile.js';
import { defaultRequestAuth, blankColAuth } from '../ui/js/core/model.js';

const COLLECTIONS = 50;
const REQUESTS = 100;
const runs = Number(process.argv[2] ?? 15);
const PATH = '/bench/large.json';

// Earlier-layout file (no marker) so that migration does its full work on every request.
function largeWorkspace() {
  const collections = [];
  for (let c = 0; c < COLLECTIONS; c += 1) {
    const requests = [];
    for (let r = 0; r < REQUESTS; r += 1) {
      requests.push({
        id: `r${c}x${r}`,
        name: `Request ${r} of collection ${c} — ünïcode`,
        method: ['GET', 'POST', 'PUT', 'DELETE', 'PATCH'][r % 5],
        url: `https://api.example.com/v1/items/${r}?page=${c}&sort=desc`,
        params: [{ k: 'page', v: String(c), enabled: true }, { k: 'sort', v: 'desc', enabled: true }],
        headers: [{ k: 'Accept', v: 'application/json', enabled: true }, { k: 'X-Trace', v: `t-${c}-${r}`, enabled: true }],
        body: '{\n  "name": "value",\n  "count": 3,\n  "tags": ["a", "b"]\n}',
        bodyType: 'json',
        formData: [],
        auth: { ...defaultRequestAuth(), type: r % 7 === 0 ? 'none' : 'inherit' },
      });
    }
    collections.push({ id: `c${c}`, name: `Collection ${c}`, open: true, baseUrl: '', colAuth: blankColAuth(), requests });
  }
  const { layoutVersion, ...withoutMarker } = JSON.parse(dataFileText({ collections, environments: [], activeEnvId: null }));
  return JSON.stringify(withoutMarker, null, 2);
}

function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return { median: sorted[Math.floor(sorted.length / 2)], min: sorted[0], max: sorted[sorted.length - 1] };
}

const text = largeWorkspace();
const harness = await startHarness();
try {
  const { page, context } = await openApp(harness, { files: { [PATH]: text } });
  const samples = await page.evaluate(async ({ path, runs: count }) => {
    const { loadFromPath } = await import('/js/actions/datafile.js');
    const { dataFileText: write } = await import('/js/core/datafile.js');
    const { store } = await import('/js/store.js');
    const load = [];
    const layout = [];
    const textMs = [];
    const compactMs = [];
    const parseMs = [];
    let bytes = 0;
    for (let run = 0; run < count; run += 1) {
      const start = performance.now();
      await loadFromPath(path);
      const loaded = performance.now();
      void document.body.offsetHeight;
      layout.push(performance.now() - loaded);
      load.push(loaded - start);

      const before = performance.now();
      bytes = write(store.state).length;
      textMs.push(performance.now() - before);

      // Baselines from the engine alone: its JSON writer without indentation, and its parser.
      const compactStart = performance.now();
      const compact = JSON.stringify(store.state);
      compactMs.push(performance.now() - compactStart);
      const parseStart = performance.now();
      JSON.parse(compact);
      parseMs.push(performance.now() - parseStart);
    }
    return { load, layout, textMs, compactMs, parseMs, bytes };
  }, { path: PATH, runs });
  await context.close();

  const line = (label, values) => {
    const { median, min, max } = summary(values);
    console.log(`${label.padEnd(44)} median ${median.toFixed(1).padStart(6)} ms   (min ${min.toFixed(1)}, max ${max.toFixed(1)})`);
  };
  console.log(`workspace: ${COLLECTIONS} collections × ${REQUESTS} requests, ${(text.length / 1e6).toFixed(2)} MB file, ${(samples.bytes / 1e6).toFixed(2)} MB written; ${runs} runs`);
  line('load (read + parse + migrate + adopt + render)', samples.load);
  line('  then style and layout of the page', samples.layout);
  line('data file text for a write', samples.textMs);
  line('  baseline: JSON.stringify without indentation', samples.compactMs);
  line('  baseline: JSON.parse of that compact text', samples.parseMs);
  const ratio = summary(samples.textMs).median / summary(samples.compactMs).median;
  console.log(`data file text / compact baseline: ${ratio.toFixed(1)}×`);
} finally {
  await harness.close();
}
