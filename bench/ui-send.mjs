// The UI's own cost of one send, in the real app (WebKitGTK through WebDriver) against a
// loopback server that answers at once with 1 KB of JSON.
//
// Each round times, inside the page: (a) a click on Send until the status pill shows the
// answer, and (b) the bare send_request round trip through the bridge for the same request.
// Both run in the same session, alternating, so machine load hits both alike. The UI's own
// cost is median(a) - median(b): composition, commit, drawing the answer.
//
// Usage: node bench/ui-send.mjs [sends]
import { createServer } from 'node:http';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { startDesktop } from '../tests/e2e/support/app.mjs';

const sends = Number(process.argv[2] ?? 50);
const body = JSON.stringify({ items: Array.from({ length: 16 }, (_, id) => ({ id, name: `item ${id}`, price: id * 1.5, tags: ['a', 'b'] })) });

const server = createServer((request, response) => {
  request.resume();
  response.writeHead(200, { 'content-type': 'application/json' });
  response.end(body);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const url = `http://127.0.0.1:${server.address().port}/items`;

const desktop = await startDesktop();
const path = join(desktop.home, 'bench.json');
await writeFile(path, JSON.stringify({
  collections: [{ id: 'c', name: 'Bench', open: true, baseUrl: '', requests: [
    { id: 'r', name: 'Items', method: 'GET', url, params: [], headers: [], body: '', bodyType: 'json', formData: [], auth: { type: 'none' } },
  ] }],
  environments: [], activeEnvId: null,
}));

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const app = await desktop.launch();
try {
  const ready = () => app.execute('return document.documentElement.dataset.ready === "true";');
  while (!(await ready())) await new Promise((done) => setTimeout(done, 100));
  await desktop.queueDialogAnswers([path]);
  await app.session.click('#open-file-btn');
  while (!(await app.execute('return !!document.querySelector(".req-item[data-req=r]");'))) await new Promise((done) => setTimeout(done, 100));
  await app.execute('document.querySelector(".req-item[data-req=r]").click();');

  const figures = await app.execute(`
    const [count, url] = arguments;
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
    const opts = { method: 'GET', url, headers: { 'User-Agent': 'Korvane/1.0', Accept: '*/*', Connection: 'keep-alive' }, body: null };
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
  `, [sends, url]);
  const ui = median(figures.ui);
  const bare = median(figures.bare);
  console.log(`${sends} sends of a 1 KB JSON answer, medians (ms):`);
  console.log(`  Send click to pill shown   ${ui.toFixed(2)}`);
  console.log(`  bare send_request          ${bare.toFixed(2)}`);
  console.log(`  the UI's own cost          ${(ui - bare).toFixed(2)}  (ratio ${(ui / bare).toFixed(2)}x the bare call)`);
} finally {
  await app.quit();
  await desktop.stop();
  server.close();
}
