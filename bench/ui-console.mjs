// The console's cost in the page, measured in Chromium (the browser-test harness): writing one
// entry to a console that already holds 500 (the cap, so each write also drops the oldest row),
// with the panel open and following the end. Beside it, in the same run: the time to the end of
// a frame with nothing to do (the floor of the third figure), and for scale a redraw of all 500
// rows at once, the cost every write would pay if the view redrew the list.
//
//   node bench/ui-console.mjs [runs]      (default 50 runs; medians and ranges)
import { startHarness, openApp } from '../tests/ui-browser/support/app.js';

const runs = Number(process.argv[2] ?? 50);

function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return { median: sorted[Math.floor(sorted.length / 2)], min: sorted[0], max: sorted[sorted.length - 1] };
}

const harness = await startHarness();
try {
  const { page, context } = await openApp(harness);
  await page.click('#console-bar .console-title');
  const samples = await page.evaluate(async (count) => {
    const { writeLog } = await import('/js/actions/console.js');
    const { renderConsole } = await import('/js/view/console.js');
    const { requestLogMembers, CREDENTIAL_MASK } = await import('/js/core/log-entry.js');
    // A send as the pipeline logs it: variables, a few headers, an answer.
    const members = (n) => requestLogMembers({
      request: {
        name: `Request ${n}`, method: ['GET', 'POST', 'PUT', 'DELETE'][n % 4], url: `https://api.example.com/v1/items/${n}?page=${n}&sort=desc`,
        collection: 'Large', env: 'Staging', authType: 'bearer', authSource: 'collection', bodyType: 'json', bodySize: '57B',
        resolvedHeaders: { 'Content-Type': 'application/json', 'X-Request-ID': `req-${n}`, Authorization: CREDENTIAL_MASK },
      },
      vars: [{ key: 'baseUrl', raw: '{{baseUrl}}', resolved: 'https://api.example.com' }, { key: 'token', raw: '{{token}}', resolved: CREDENTIAL_MASK }],
      response: { status: [200, 404, 503][n % 3], statusText: 'Text', elapsed_ms: 40 + (n % 90), size: '1.2 KB' },
    });
    for (let n = 0; n < 500; n += 1) await writeLog(members(n));

    // Three figures per action, as in the other UI benchmarks: the script; the script and the
    // style and layout it forces; and up to the end of the next frame, wait included.
    const nextFrameDone = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done)));
    const timed = async (run) => {
      await nextFrameDone();
      // Work the engine left after the frame is settled first, so it is not counted as ours.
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
    const figures = { idle: [[], [], []], append: [[], [], []], redraw: [[], [], []] };
    const add = (name, values) => values.forEach((value, idx) => figures[name][idx].push(value));
    // writeLog's own work ends where it waits for the host's append; that wait is not the page's.
    for (let run = 0; run < count; run += 1) {
      add('idle', await timed(() => undefined));
      add('append', await timed(() => writeLog(members(500 + run))));
    }
    for (let run = 0; run < count; run += 1) add('redraw', await timed(renderConsole));
    const body = document.querySelector('#console-body');
    return { figures, rows: body.querySelectorAll('.clog-row').length, nodes: body.querySelectorAll('*').length };
  }, runs);
  await context.close();

  const line = (label, values) => {
    const { median, min, max } = summary(values);
    console.log(`${label.padEnd(48)} median ${median.toFixed(2).padStart(7)} ms   (min ${min.toFixed(2)}, max ${max.toFixed(2)})`);
  };
  console.log(`console of ${samples.rows} rows (${samples.nodes} elements), panel open at 220 px; ${runs} runs`);
  const three = (label, [script, laidOut, frame]) => {
    line(label, script);
    line('  with the style and layout it causes', laidOut);
    line('  to the end of the next frame (incl. its wait)', frame);
  };
  line('baseline: a frame with nothing to do', samples.figures.idle[2]);
  three('writeLog: one entry in, the oldest out', samples.figures.append);
  three('for scale: redraw all 500 rows', samples.figures.redraw);
} finally {
  await harness.close();
}
