// Request editing costs in the page, in the app's own engine (WebKitGTK) and in Chromium side by
// side: the sidebar redraw and opening a request with one collection of 2,000 requests, and one
// keystroke in the URL field of a request with 50 query parameters (the parameter table is
// refilled from the URL on every keystroke).
//
//   node bench/ui-request-editing.mjs [runs]      (default 30 runs per engine; medians and ranges)
import { inBothEngines, report, machineLoad, threeFigures } from './support/engines.mjs';

const REQUESTS = 2000;
const PARAMS = 50;
const ROUNDS = 3;
const runs = Number(process.argv[2] ?? 30);
const METHODS = ['GET', 'POST', 'PUT', 'DELETE', 'PATCH', 'HEAD', 'OPTIONS'];

function workspace() {
  const requests = Array.from({ length: REQUESTS }, (_, i) => ({
    id: `r${i}`,
    name: `Request ${i} — list the items of page ${i}`,
    method: METHODS[i % METHODS.length],
    url: `https://api.example.com/v1/items/${i}?page=${i}&sort=desc`,
    params: [],
    headers: [{ k: 'Accept', v: 'application/json', enabled: true }],
    body: '',
    bodyType: 'json',
    formData: [],
    auth: { type: 'inherit' },
  }));
  const query = Array.from({ length: PARAMS }, (_, i) => `key${i}=value%20${i}`).join('&');
  requests.push({ ...requests[0], id: 'wide', name: 'Fifty parameters', url: `https://api.example.com/search?${query}` });
  return { collections: [{ id: 'c', name: 'Large', open: true, baseUrl: '', requests }], environments: [], activeEnvId: null };
}

async function setup({ ws }) {
  const { replaceWorkspace } = await import('/js/actions/datafile.js');
  replaceWorkspace(ws);
  return {};
}

async function measure({ count, round, requests }, { timed }) {
  const { store } = await import('/js/store.js');
  const { loadRequest, closeTab } = await import('/js/actions/tabs.js');
  const { renderSidebar } = await import('/js/view/sidebar.js');
  const figures = {};
  const add = (name, values) => values.forEach((value, idx) => { (figures[`${name}${idx}`] ??= []).push(value); });
  for (let run = 0; run < count; run += 1) {
    add('sidebar', await timed(renderSidebar));
    // A different request each run: opening one that has a tab only switches to it.
    add('open', await timed(() => loadRequest(`r${((round * count + run) * 37) % requests}`)));
    closeTab(store.activeTabIdx);
  }
  loadRequest('wide');
  const url = document.querySelector('#url-input');
  const base = url.value;
  for (let run = 0; run < count; run += 1) {
    url.value = `${base}${'x'.repeat(run + 1)}`;
    add('key', await timed(() => url.dispatchEvent(new Event('input', { bubbles: true }))));
  }
  url.value = base;
  url.dispatchEvent(new Event('input', { bubbles: true }));
  closeTab(store.activeTabIdx);
  figures.rows = document.querySelectorAll('#collections-list .req-item').length;
  return figures;
}

const results = await inBothEngines({
  setup, measure, args: { ws: workspace(), count: Math.ceil(runs / ROUNDS), requests: REQUESTS }, rounds: ROUNDS,
});
console.log(`one collection of ${REQUESTS} requests (request rows drawn: app ${results.app.rows}, Chromium ${results.chromium.rows}); `
  + `URL with ${PARAMS} parameters; ${results.app.sidebar0.length} runs per engine`);
console.log(await machineLoad());
report(results, [
  ...threeFigures('renderSidebar', 'sidebar'),
  ...threeFigures('open a request (loadRequest)', 'open'),
  ...threeFigures('one keystroke in the URL field', 'key'),
]);
