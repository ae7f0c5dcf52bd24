// Request editing costs in the page, measured in Chromium (the browser-test harness): the
// sidebar redraw and opening a request with one collection of 2,000 requests, and one keystroke
// in the URL field of a request with 50 query parameters (the parameter table is rebuilt from
// the URL on every keystroke).
//
//   node bench/ui-request-editing.mjs [runs]      (default 30 runs; medians and ranges)
import { startHarness, openApp } from '../tests/ui-browser/support/app.js';

const REQUESTS = 2000;
const PARAMS = 50;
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

function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return { median: sorted[Math.floor(sorted.length / 2)], min: sorted[0], max: sorted[sorted.length - 1] };
}

const harness = await startHarness();
try {
  const { page, context } = await openApp(harness);
  const samples = await page.evaluate(async ({ ws, runs: count }) => {
    const { store } = await import('/js/store.js');
    const { loadRequest, closeTab } = await import('/js/actions/tabs.js');
    const { replaceWorkspace } = await import('/js/actions/datafile.js');
    const { renderSidebar } = await import('/js/view/sidebar.js');
    replaceWorkspace(ws);
    // Three figures per action: the script; the script and the style and layout it forces; and
    // up to the end of the next frame's rendering, an upper bound that includes the wait for
    // that frame (rows out of view use content-visibility and are settled in that frame).
    const nextFrameDone = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done)));
    const timed = async (run) => {
      await nextFrameDone();
      const start = performance.now();
      run();
      const ran = performance.now();
      void document.body.offsetHeight;
      const laidOut = performance.now();
      await nextFrameDone();
      return [ran - start, laidOut - start, performance.now() - start];
    };
    const figures = { sidebar: [[], [], []], open: [[], [], []], key: [[], [], []] };
    const add = (name, values) => values.forEach((value, idx) => figures[name][idx].push(value));
    const url = document.querySelector('#url-input');
    for (let run = 0; run < count; run += 1) {
      add('sidebar', await timed(renderSidebar));
      // A different request each run: opening one that has a tab only switches to it.
      add('open', await timed(() => loadRequest(`r${(run * 37) % 2000}`)));
      closeTab(store.activeTabIdx);
    }
    loadRequest('wide');
    const base = url.value;
    for (let run = 0; run < count; run += 1) {
      url.value = `${base}${'x'.repeat(run + 1)}`;
      add('key', await timed(() => url.dispatchEvent(new Event('input', { bubbles: true }))));
    }
    const rows = document.querySelectorAll('#tab-content .kv-row').length;
    return { figures, rows, items: document.querySelectorAll('.req-item').length };
  }, { ws: workspace(), runs });
  await context.close();

  const line = (label, values) => {
    const { median, min, max } = summary(values);
    console.log(`${label.padEnd(48)} median ${median.toFixed(1).padStart(6)} ms   (min ${min.toFixed(1)}, max ${max.toFixed(1)})`);
  };
  console.log(`one collection of ${REQUESTS} requests (${samples.items} sidebar rows); URL with ${PARAMS} parameters (${samples.rows} rows drawn); ${runs} runs`);
  const three = (label, [script, laidOut, frame]) => {
    line(label, script);
    line('  with the style and layout it causes', laidOut);
    line('  to the end of the next frame (incl. its wait)', frame);
  };
  three('renderSidebar', samples.figures.sidebar);
  three('open a request (loadRequest)', samples.figures.open);
  three('one keystroke in the URL field', samples.figures.key);
} finally {
  await harness.close();
}
