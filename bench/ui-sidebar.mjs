// The sidebar with a workspace of 5,000 requests (50 open collections of 100), in the app's own
// engine (WebKitGTK) and in Chromium side by side: the tree redrawn, a request opened, and the
// list scrolled from end to end one frame at a time.
//
// Then the list is crossed in 20 jumps (a dragged scroll bar let go at each twentieth), once with
// the 5,000 requests and once with a sidebar of 50 requests, timed the same way: the jump's cost
// stays near the small sidebar's however many requests the workspace holds.
//
// The scroll moves the list by a step in each frame, as a fast wheel or a dragged scroll bar
// would, and times each step from its scroll event: the script, with the style and layout it
// causes, and to the end of the frame's rendering; beside it, frames with nothing to do.
//
//   node bench/ui-sidebar.mjs [runs]      (default 15 runs per engine; medians and ranges)
import { inBothEngines, report, summary, machineLoad, threeFigures } from './support/engines.mjs';

const COLLECTIONS = 50;
const REQUESTS = 100;
const ROUNDS = 3;
const JUMPS = 20;
const SMALL_REQUESTS = 50;
const SCROLL_STEP = 240;
const runs = Number(process.argv[2] ?? 15);
const METHODS = ['GET', 'POST', 'PUT', 'DELETE', 'PATCH'];

function workspace(collectionCount = COLLECTIONS, requestCount = REQUESTS) {
  const collections = Array.from({ length: collectionCount }, (_, c) => ({
    id: `c${c}`, name: `Collection ${c}`, open: true, baseUrl: c % 3 === 0 ? `https://api${c}.example.com` : '',
    requests: Array.from({ length: requestCount }, (_, r) => ({
      id: `r${c}x${r}`, name: `Request ${r} of collection ${c} — list the items`, method: METHODS[r % METHODS.length],
      url: `https://api.example.com/v1/items/${r}?page=${c}`, params: [], headers: [], body: '', bodyType: 'json', formData: [], auth: { type: 'inherit' },
    })),
  }));
  return { collections, environments: [], activeEnvId: null };
}

async function setup({ ws }) {
  const { replaceWorkspace } = await import('/js/actions/datafile.js');
  replaceWorkspace(ws);
  return {};
}

async function measure({ count, round, step, collections, requests, jumps, ws, small }, { timed, nextFrameDone }) {
  const { store } = await import('/js/store.js');
  const { loadRequest, closeTab } = await import('/js/actions/tabs.js');
  const { renderSidebar } = await import('/js/view/sidebar.js');
  const list = document.querySelector('#collections-list');
  const figures = {};
  const add = (name, values) => values.forEach((value, idx) => { (figures[`${name}${idx}`] ??= []).push(value); });
  for (let run = 0; run < count; run += 1) {
    list.scrollTop = 0;
    await nextFrameDone();
    add('render', await timed(renderSidebar));
    const n = (round * count + run) * 37;
    add('open', await timed(() => loadRequest(`r${n % collections}x${n % requests}`)));
    closeTab(store.activeTabIdx);
  }

  // One pass from the top to the end of the list, one step a frame. Per frame: the scroll
  // event's script (a capturing listener on the document runs before the sidebar's, one on the
  // list added now runs after it); that and the style and layout it leaves (forced at once,
  // work the frame would do anyway); and up to the end of the frame's rendering.
  list.scrollTop = 0;
  await nextFrameDone();
  await nextFrameDone();
  for (const name of ['scroll0', 'scroll1', 'scroll2', 'idle']) figures[name] = [];
  let scrolledAt = null;
  const onScroll = () => { scrolledAt = performance.now(); };
  const afterSidebar = () => {
    if (scrolledAt === null) return;
    figures.scroll0.push(performance.now() - scrolledAt);
    void document.body.offsetHeight;
    figures.scroll1.push(performance.now() - scrolledAt);
  };
  document.addEventListener('scroll', onScroll, { capture: true });
  list.addEventListener('scroll', afterSidebar);
  const end = list.scrollHeight - list.clientHeight;
  let drawnMost = 0;
  while (list.scrollTop < end) {
    await new Promise((done) => requestAnimationFrame(() => {
      const started = scrolledAt;
      scrolledAt = null;
      list.scrollTop = Math.min(end, list.scrollTop + step);
      setTimeout(() => {
        if (started !== null) figures.scroll2.push(performance.now() - started);
        done();
      });
    }));
    drawnMost = Math.max(drawnMost, list.querySelectorAll('.req-item').length);
  }
  list.removeEventListener('scroll', afterSidebar);
  // The floor of the last figure: frames with nothing to do, timed from their start.
  for (let frame = 0; frame < 60; frame += 1) {
    await new Promise((done) => requestAnimationFrame(() => {
      const started = performance.now();
      setTimeout(() => {
        figures.idle.push(performance.now() - started);
        done();
      });
    }));
  }
  figures.lastShown = list.querySelector('.collection:last-child .req-item:last-child .req-name')?.textContent;
  // The jumps: the same three figures for each, with the big workspace, then the small one.
  const { replaceWorkspace } = await import('/js/actions/datafile.js');
  const jumpAcross = async (name) => {
    for (const part of ['0', '1', '2']) figures[`${name}${part}`] = [];
    const onList = () => {
      if (scrolledAt === null) return;
      figures[`${name}0`].push(performance.now() - scrolledAt);
      void document.body.offsetHeight;
      figures[`${name}1`].push(performance.now() - scrolledAt);
    };
    list.addEventListener('scroll', onList);
    list.scrollTop = 0;
    await nextFrameDone();
    const bottom = list.scrollHeight - list.clientHeight;
    for (let jump = 1; jump <= jumps; jump += 1) {
      await new Promise((done) => requestAnimationFrame(() => {
        scrolledAt = null;
        list.scrollTop = Math.round((bottom * jump) / jumps);
        done();
      }));
      // The jump's scroll event comes with the next frame, before its animation callbacks.
      await new Promise((done) => requestAnimationFrame(() => {
        const started = scrolledAt;
        setTimeout(() => {
          if (started !== null) figures[`${name}2`].push(performance.now() - started);
          done();
        });
      }));
    }
    list.removeEventListener('scroll', onList);
  };
  await jumpAcross('jump');
  replaceWorkspace(small);
  await nextFrameDone();
  await jumpAcross('smalljump');
  replaceWorkspace(ws);
  await nextFrameDone();
  document.removeEventListener('scroll', onScroll, { capture: true });
  figures.drawnMost = drawnMost;
  list.scrollTop = 0;
  return figures;
}

const results = await inBothEngines({
  setup, measure, rounds: ROUNDS,
  args: {
    ws: workspace(), small: workspace(1, SMALL_REQUESTS), count: Math.ceil(runs / ROUNDS), step: SCROLL_STEP, jumps: JUMPS,
    collections: COLLECTIONS, requests: REQUESTS,
  },
});
console.log(`${COLLECTIONS} open collections × ${REQUESTS} requests; ${results.app.render0.length} runs per engine; `
  + `scroll step ${SCROLL_STEP} px a frame, ${ROUNDS} passes end to end; most request rows drawn at once: app ${results.app.drawnMost}, Chromium ${results.chromium.drawnMost}`);
console.log(`last row reached: app "${results.app.lastShown}", Chromium "${results.chromium.lastShown}"`);
console.log(await machineLoad());
report(results, [
  ...threeFigures('renderSidebar', 'render'),
  ...threeFigures('open a request (loadRequest)', 'open'),
  ...threeFigures('scroll: one step, its scroll event', 'scroll'),
  ['an idle frame (the floor of the line above)', 'idle'],
  ...threeFigures(`jump: 1/${JUMPS} of the list, ${COLLECTIONS * REQUESTS} requests`, 'jump'),
  ...threeFigures(`jump: 1/${JUMPS} of the list, ${SMALL_REQUESTS} requests`, 'smalljump'),
]);
for (const engine of ['app', 'chromium']) {
  // Scripts of a few milliseconds are below the clock's steps in WebKit: the frame is the figure.
  const ratio = summary(results[engine].jump2).median / summary(results[engine].smalljump2).median;
  console.log(`${engine}: a jump to the end of its frame, ${COLLECTIONS * REQUESTS} requests / ${SMALL_REQUESTS}: ${ratio.toFixed(2)}×`);
}
const percentile = (values, share) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * share))];
for (const engine of ['app', 'chromium']) {
  const { scroll1: laidOut, scroll2: framed, idle } = results[engine];
  const over = (values) => values.filter((ms) => ms > 16).length;
  console.log(`${engine}: scroll steps with style and layout: 90th percentile ${percentile(laidOut, 0.9).toFixed(1)} ms, 99th ${percentile(laidOut, 0.99).toFixed(1)} ms, `
    + `over 16 ms ${over(laidOut)} of ${laidOut.length} (slowest ${summary(laidOut).max.toFixed(1)} ms); to the end of the frame over 16 ms ${over(framed)}; `
    + `idle frames over 16 ms ${over(idle)} of ${idle.length}`);
}
