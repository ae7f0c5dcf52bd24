// The console's cost in the page, in the app's own engine (WebKitGTK) and in Chromium side by
// side: writing one entry to a console that already holds 500 (the cap, so each write also
// drops the oldest row), with the panel open and following the end, and with the panel folded.
// Beside it, in the same run:
// a frame with nothing to do (the floor of the third figure), and for scale a redraw of all 500
// rows at once, the cost every write would pay if the view redrew the list.
//
// In the app the entries go through the real append_log into the day's log file beside the
// binary (build/logs/); the wait for that answer is not the page's and is not counted.
//
//   node bench/ui-console.mjs [runs]      (default 60 runs per engine; medians and ranges)
import { inBothEngines, report, machineLoad, threeFigures } from './support/engines.mjs';
import { requestLogMembers, CREDENTIAL_MASK } from '../ui/js/core/log-entry.js';

const ROUNDS = 3;
const KEPT = 500;
const runs = Number(process.argv[2] ?? 60);

// A send as the pipeline logs it: variables, a few headers, an answer.
function members(n) {
  return requestLogMembers({
    request: {
      name: `Bench request ${n}`, method: ['GET', 'POST', 'PUT', 'DELETE'][n % 4], url: `https://api.example.com/v1/items/${n}?page=${n}&sort=desc`,
      collection: 'Bench', env: 'Staging', authType: 'bearer', authSource: 'collection', bodyType: 'json', bodySize: '57B',
      resolvedHeaders: { 'Content-Type': 'application/json', 'X-Request-ID': `req-${n}`, Authorization: CREDENTIAL_MASK },
    },
    vars: [{ key: 'baseUrl', raw: '{{baseUrl}}', resolved: 'https://api.example.com' }, { key: 'token', raw: '{{token}}', resolved: CREDENTIAL_MASK }],
    response: { status: [200, 404, 503][n % 3], statusText: 'Text', elapsed_ms: 40 + (n % 90), size: '1.2 KB' },
  });
}

async function setup({ kept }) {
  const { writeLog } = await import('/js/actions/console.js');
  for (const entry of kept) await writeLog(entry);
  document.querySelector('#console-bar .console-title').click();
  return {};
}

async function measure({ count, round, added }, { timed }) {
  const { writeLog } = await import('/js/actions/console.js');
  const { renderConsole } = await import('/js/view/console.js');
  const figures = {};
  const add = (name, values) => values.forEach((value, idx) => { (figures[`${name}${idx}`] ??= []).push(value); });
  for (let run = 0; run < count; run += 1) {
    add('idle', await timed(() => undefined));
    add('append', await timed(() => writeLog(added[round * count + run])));
  }
  // The panel folded to its bar, as it is at start: rows are still drawn, but nothing is laid out.
  const bar = document.querySelector('#console-bar .console-title');
  bar.click();
  for (let run = 0; run < count; run += 1) add('folded', await timed(() => writeLog(added[round * count + run])));
  bar.click();
  for (let run = 0; run < count; run += 1) add('redraw', await timed(renderConsole));
  const body = document.querySelector('#console-body');
  figures.rows = body.querySelectorAll('.clog-row').length;
  figures.elements = body.querySelectorAll('*').length;
  return figures;
}

const results = await inBothEngines({
  setup, measure, rounds: ROUNDS,
  args: {
    count: Math.ceil(runs / ROUNDS),
    kept: Array.from({ length: KEPT }, (_, n) => members(n)),
    added: Array.from({ length: Math.ceil(runs / ROUNDS) * ROUNDS }, (_, n) => members(KEPT + n)),
  },
});
console.log(`console of ${KEPT} entries (rows drawn: app ${results.app.rows}, Chromium ${results.chromium.rows}; `
  + `${results.app.elements} elements), panel open at 220 px; ${results.app.append0.length} runs per engine`);
console.log(await machineLoad());
report(results, [
  ['baseline: a frame with nothing to do', 'idle2'],
  ...threeFigures('writeLog: one entry in, the oldest out', 'append'),
  ['the same with the panel folded (script)', 'folded0'],
  ...threeFigures('for scale: redraw all 500 rows', 'redraw'),
]);
