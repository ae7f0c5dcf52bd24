// Data file costs in the page, in the app's own engine (WebKitGTK) and in Chromium side by side:
// a workspace of 50 collections of 100 requests read through the bridge (the real host in the
// app, the in-page fake in Chromium), parsed, migrated and adopted, with the sidebar redraw;
// the style and layout and the frame that follow; and the data file text produced for one write.
//
//   node bench/ui-data-file.mjs [runs]      (default 15 runs per engine; medians and ranges)
import { inBothEngines, report, summary, machineLoad } from './support/engines.mjs';
import { dataFileText } from '../ui/js/core/datafile.js';
import { defaultRequestAuth, blankColAuth } from '../ui/js/core/model.js';

const COLLECTIONS = 50;
const REQUESTS = 100;
const ROUNDS = 3;
const runs = Number(process.argv[2] ?? 15);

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

async function measure({ paths, count }, { nextFrameDone }) {
  const { loadFromPath } = await import('/js/actions/datafile.js');
  const { dataFileText: write } = await import('/js/core/datafile.js');
  const { store } = await import('/js/store.js');
  const path = paths['large.json'];
  const figures = { load: [], layout: [], painted: [], text: [], compact: [], parse: [], readText: [] };
  for (let run = 0; run < count; run += 1) {
    await nextFrameDone();
    const start = performance.now();
    await loadFromPath(path);
    const loaded = performance.now();
    void document.body.offsetHeight;
    const laidOut = performance.now();
    await nextFrameDone();
    figures.load.push(loaded - start);
    figures.layout.push(laidOut - loaded);
    figures.painted.push(performance.now() - start);

    const before = performance.now();
    const text = write(store.state);
    figures.text.push(performance.now() - before);

    // Baselines from the engine alone: reading the file through the bridge, its JSON writer
    // without indentation, and its parser.
    const readStart = performance.now();
    await window.__KORVANE__.core.invoke('read_data', { path });
    figures.readText.push(performance.now() - readStart);
    const compactStart = performance.now();
    const compact = JSON.stringify(store.state);
    figures.compact.push(performance.now() - compactStart);
    const parseStart = performance.now();
    JSON.parse(compact);
    figures.parse.push(performance.now() - parseStart);
    figures.bytes = text.length;
    figures.rows = document.querySelectorAll('#collections-list .req-item').length;
  }
  return figures;
}

const text = largeWorkspace();
const results = await inBothEngines({
  measure, files: { 'large.json': text }, args: { count: Math.ceil(runs / ROUNDS) }, rounds: ROUNDS,
});
console.log(`workspace: ${COLLECTIONS} collections × ${REQUESTS} requests, ${(text.length / 1e6).toFixed(2)} MB file; `
  + `${results.app.load.length} runs per engine; request rows drawn: app ${results.app.rows}, Chromium ${results.chromium.rows}`);
console.log(await machineLoad());
report(results, [
  ['load (read + parse + migrate + adopt + render)', 'load'],
  ['  then style and layout', 'layout'],
  ['load to the end of the next frame (painted)', 'painted'],
  ['data file text for a write', 'text'],
  ['  baseline: read_data of the file, alone', 'readText'],
  ['  baseline: JSON.stringify, no indentation', 'compact'],
  ['  baseline: JSON.parse of that compact text', 'parse'],
]);
for (const engine of ['app', 'chromium']) {
  const ratio = summary(results[engine].text).median / summary(results[engine].compact).median;
  console.log(`${engine}: data file text / compact baseline ${ratio.toFixed(1)}×`);
}
