// Import of a large Postman collection in the page, in the app's own engine (WebKitGTK) and in
// Chromium side by side: 5,000 requests in 50 folders, about 10 MB, shaped as Postman exports
// them (URL objects with their parts, headers, JSON bodies, folder auth, test scripts and a
// description, which the import skips). Measured from the dropped file to the preview drawn:
// reading the file's text, parsing, mapping and the card; then style and layout, and the next
// frame. Baselines from the engine alone: reading the text, and JSON.parse of it.
//
//   node bench/ui-import.mjs [runs]      (default 15 runs per engine; medians and ranges)
import { inBothEngines, report, machineLoad } from './support/engines.mjs';

const ROUNDS = 3;
const runs = Number(process.argv[2] ?? 15);

// Made in the page, so that 10 MB need not travel to it; the same collection in both engines.
function setup({ folders, perFolder }) {
  const request = (f, r) => ({
    name: `Request ${r} of folder ${f} — ünïcode`,
    event: [{ listen: 'test', script: { type: 'text/javascript', exec: [
      'pm.test("status is 200", function () {', '  pm.response.to.have.status(200);', '});',
      'pm.test("body has items", function () {', '  const body = pm.response.json();', '  pm.expect(body.items).to.be.an("array");', '});',
    ] } }],
    request: {
      method: ['GET', 'POST', 'PUT', 'DELETE', 'PATCH'][r % 5],
      header: [
        { key: 'Accept', value: 'application/json' },
        { key: 'X-Trace', value: `t-${f}-${r}` },
        { key: 'X-Debug', value: '1', disabled: true },
      ],
      body: { mode: 'raw', raw: JSON.stringify({ name: `item ${r}`, count: r, tags: ['a', 'b', 'c'], nested: { folder: f, note: 'x'.repeat(150) } }, null, 2), options: { raw: { language: 'json' } } },
      url: {
        raw: `{{baseUrl}}/v1/folders/${f}/items/${r}?page=${f}&sort=desc&limit=50`,
        host: ['{{baseUrl}}'],
        path: ['v1', 'folders', String(f), 'items', String(r)],
        query: [{ key: 'page', value: String(f) }, { key: 'sort', value: 'desc' }, { key: 'limit', value: '50' }],
      },
      description: `Fetches item ${r} of folder ${f}. ${'Lorem ipsum dolor sit amet, consectetur adipiscing elit. '.repeat(6)}`,
    },
    response: [],
  });
  const collection = {
    info: { _postman_id: '6f1c2a9e-0000-4000-8000-000000000000', name: 'Large API', schema: 'https://schema.getpostman.com/json/collection/v2.1.0/collection.json' },
    item: Array.from({ length: folders }, (_, f) => ({
      name: `Folder ${f}`,
      auth: { type: 'bearer', bearer: [{ key: 'token', value: `{{token${f}}}`, type: 'string' }] },
      item: Array.from({ length: perFolder }, (__, r) => request(f, r)),
    })),
    variable: [{ key: 'baseUrl', value: 'https://api.example.com' }, { key: 'token', value: 'secret' }],
  };
  const text = JSON.stringify(collection, null, '\t');
  window.__benchFile = new File([text], 'large.postman_collection.json', { type: 'application/json' });
  return { bytes: text.length };
}

async function measure({ count }, { nextFrameDone }) {
  const { openImportModal, pmHandleFiles, closeImportModal } = await import('/js/view/import.js');
  const file = window.__benchFile;
  const figures = { preview: [], layout: [], painted: [], readText: [], parse: [] };
  for (let run = 0; run < count; run += 1) {
    openImportModal();
    await nextFrameDone();
    const start = performance.now();
    await pmHandleFiles([file]);
    const drawn = performance.now();
    void document.body.offsetHeight;
    const laidOut = performance.now();
    await nextFrameDone();
    figures.preview.push(drawn - start);
    figures.layout.push(laidOut - start);
    figures.painted.push(performance.now() - start);
    figures.cards = [...document.querySelectorAll('.import-stat')].map((stat) => stat.textContent).join(', ');
    closeImportModal();

    const readStart = performance.now();
    const text = await file.text();
    figures.readText.push(performance.now() - readStart);
    const parseStart = performance.now();
    JSON.parse(text);
    figures.parse.push(performance.now() - parseStart);
  }
  return figures;
}

const results = await inBothEngines({
  setup, measure, args: { folders: 50, perFolder: 100, count: Math.ceil(runs / ROUNDS) }, rounds: ROUNDS,
});
console.log(`collection: 5,000 requests in 50 folders, ${(results.app.bytes / 1e6).toFixed(2)} MB; preview shows "${results.app.cards}"; `
  + `${results.app.preview.length} runs per engine`);
console.log(await machineLoad());
report(results, [
  ['drop to preview (read + parse + map + card)', 'preview'],
  ['  with style and layout', 'layout'],
  ['  to the end of the next frame (painted)', 'painted'],
  ['  baseline: the file\'s text alone', 'readText'],
  ['  baseline: JSON.parse of it alone', 'parse'],
]);
