// The UI's own cost of one send, in the app's own engine (WebKitGTK, the real host, a loopback
// server answering at once with 1 KB of JSON) and in Chromium (the fake host answering the same
// body in the page) side by side.
//
// Each round times, inside the page: (a) a click on Send until the status pill shows the answer,
// and (b) the bare send_request round trip through the bridge for the same request. Both run in
// the same session, alternating, so machine load hits both alike. The UI's own cost is
// median(a) - median(b): composition, commit, drawing the answer.
//
// Usage: node bench/ui-send.mjs [sends]      (default 50 per engine)
import { createServer } from 'node:http';
import { inBothEngines, report, summary, machineLoad } from './support/engines.mjs';

const ROUNDS = 2;
const sends = Number(process.argv[2] ?? 50);
const body = JSON.stringify({ items: Array.from({ length: 16 }, (_, id) => ({ id, name: `item ${id}`, price: id * 1.5, tags: ['a', 'b'] })) });

const server = createServer((request, response) => {
  request.resume();
  response.writeHead(200, { 'content-type': 'application/json' });
  response.end(body);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const url = `http://127.0.0.1:${server.address().port}/items`;

async function setup({ url: address }) {
  const { replaceWorkspace } = await import('/js/actions/datafile.js');
  const { loadRequest } = await import('/js/actions/tabs.js');
  replaceWorkspace({
    collections: [{ id: 'c', name: 'Bench', open: true, baseUrl: '', requests: [
      { id: 'r', name: 'Items', method: 'GET', url: address, params: [], headers: [], body: '', bodyType: 'json', formData: [], auth: { type: 'none' } },
    ] }],
    environments: [], activeEnvId: null,
  });
  loadRequest('r');
  return {};
}

async function measure({ count, url: address }) {
  const pill = document.querySelector('#res-status-pill');
  const button = document.querySelector('#send-btn');
  const until = (check) => new Promise((done) => {
    const poll = () => (check() ? done() : setTimeout(poll, 0));
    poll();
  });
  const pillShown = () => new Promise((done) => {
    const observer = new MutationObserver(() => {
      if (pill.textContent !== '') { observer.disconnect(); done(); }
    });
    observer.observe(pill, { childList: true, characterData: true, subtree: true });
  });
  const opts = { method: 'GET', url: address, headers: { 'User-Agent': 'Korvane/1.0', Accept: '*/*', Connection: 'keep-alive' }, body: null };
  const ui = [];
  const bare = [];
  for (let run = 0; run < count; run += 1) {
    let start = performance.now();
    await window.__KORVANE__.core.invoke('send_request', { opts });
    bare.push(performance.now() - start);
    const shown = pillShown();
    start = performance.now();
    button.click();
    await shown;
    void document.body.offsetHeight;
    ui.push(performance.now() - start);
    await until(() => !button.disabled);
  }
  return { ui, bare };
}

try {
  const results = await inBothEngines({
    setup, measure, args: { url, count: Math.ceil(sends / ROUNDS) }, rounds: ROUNDS,
    chromiumHost: { sendAnswer: { status: 200, status_text: 'OK', headers: { 'content-type': 'application/json' }, body, elapsed_ms: 1 } },
  });
  console.log(`${results.app.ui.length} sends per engine of a 1 KB JSON answer`);
  console.log(await machineLoad());
  report(results, [['Send click to pill shown', 'ui'], ['bare send_request', 'bare']]);
  for (const engine of ['app', 'chromium']) {
    const own = summary(results[engine].ui).median - summary(results[engine].bare).median;
    console.log(`${engine}: the UI's own cost ${own.toFixed(1)} ms (difference of the medians)`);
  }
} finally {
  server.close();
}
