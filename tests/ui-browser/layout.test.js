import { test } from 'node:test';
import assert from 'node:assert/strict';
import { eventually } from '../../support/page/app.js';
import { shareOneApp } from './support/shared-app.js';
import { resetWorkspace, request } from '../../support/page/workspace.js';
import { probeLayout } from './support/layout-probe.js';

// A response, parameters and console rows each longer than their region at every size.
const LONG_BODY = JSON.stringify(Object.fromEntries(Array.from({ length: 80 }, (_, n) => [`field${n}`, `value ${n}`])));
const PARAMS = Array.from({ length: 14 }, (_, n) => ({ k: `p${n}`, v: `${n}`, enabled: true }));

let page;
shareOneApp({ sendAnswer: { status: 200, status_text: 'OK', headers: { 'content-type': 'application/json' }, body: LONG_BODY, elapsed_ms: 5 } }, {}, async (app) => {
  page = app.page;
  await resetWorkspace(page, [{ id: 'c', name: 'Shop', open: true, baseUrl: '', requests: [
    request('a', 'List orders', { url: `https://api.test/orders?${PARAMS.map(({ k, v }) => `${k}=${v}`).join('&')}`, params: PARAMS }),
  ] }]);
  await page.click('.req-item[data-req="a"]');
  await page.click('#send-btn');
  await eventually(async () => assert.equal(await page.textContent('#res-status-pill'), '200 OK'));
  await page.evaluate(async () => {
    const { writeLog } = await import('/js/actions/console.js');
    for (let n = 0; n < 30; n += 1) await writeLog({ level: 'info', request: { method: 'GET', url: `https://api.test/${n}` } });
  });
});

const sizes = [
  { width: 800, height: 500 },
  { width: 1000, height: 700 },
  { width: 1200, height: 760 },
];

async function setConsole(expanded) {
  const collapsed = await page.$eval('#console-panel', (el) => el.classList.contains('collapsed'));
  if (collapsed === expanded) await page.click('#console-bar', { position: { x: 300, y: 16 } });
}

// Read at every size with the file banner, a response and the console both ways: each region
// below the last, all inside the window, the editor at least its usable minimum, and the end of
// the parameters, of the response body and of the console reachable and on top.
for (const expanded of [false, true]) {
  test(`regions share the height, console ${expanded ? 'expanded' : 'collapsed'}`, async () => {
    for (const { width, height } of sizes) {
      await page.setViewportSize({ width, height });
      await setConsole(expanded);
      const layout = await page.evaluate(probeLayout);
      const label = `${width} × ${height}`;
      assert.deepEqual({ overlaps: layout.overlaps, outside: layout.outside, workspaceScrolls: layout.workspaceScrolls },
        { overlaps: [], outside: [], workspaceScrolls: false }, label);
      assert.ok(layout.editor.min >= 100, `${label}: the editor's minimum is usable (${layout.editor.min} px)`);
      assert.ok(layout.editor.height >= layout.editor.min - 0.5, `${label}: the editor is ${layout.editor.height} px`);
      const reachable = { '#tab-content': 'reachable', '#res-body': 'reachable' };
      if (expanded) reachable['#console-body'] = 'reachable';
      assert.deepEqual(layout.lastLines, reachable, label);
    }
  });
}

test('the editor takes the height the panels leave, and the panels their wanted height where it fits', async () => {
  await page.setViewportSize({ width: 1200, height: 1000 });
  await setConsole(true);
  const heights = () => page.evaluate(() => Object.fromEntries(['#tab-content', '#response-panel', '#console-panel']
    .map((selector) => [selector, Math.round(document.querySelector(selector).getBoundingClientRect().height)])));
  const roomy = await heights();
  assert.deepEqual([roomy['#response-panel'], roomy['#console-panel']], [290, 220]);
  assert.ok(roomy['#tab-content'] > 120, 'the editor grows into the room left');
  await setConsole(false);
  assert.equal((await heights())['#tab-content'], roomy['#tab-content'] + 220 - 33, 'the folded console leaves its room to the editor');
});

test('a panel dragged far up stops where the editor keeps its minimum, over nothing', async () => {
  await page.setViewportSize({ width: 1200, height: 760 });
  await setConsole(true);
  for (const handle of ['#console-resize-handle', '#res-resize-handle']) {
    // Hovering waits for the handle to stand still: the panel below it may still be laid out.
    await page.locator(handle).hover();
    const box = await page.locator(handle).boundingBox();
    await page.mouse.move(box.x + 300, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + 300, 60, { steps: 4 });
    await page.mouse.up();
    const layout = await page.evaluate(probeLayout);
    assert.deepEqual([layout.overlaps, layout.outside, layout.workspaceScrolls], [[], [], false], handle);
    assert.equal(Math.round(layout.editor.height), layout.editor.min, handle);
    assert.deepEqual(Object.values(layout.lastLines), ['reachable', 'reachable', 'reachable'], handle);
  }
});
