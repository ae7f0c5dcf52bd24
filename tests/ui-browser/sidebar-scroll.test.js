import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { eventually } from '../../support/page/app.js';
import { shareOneApp } from './support/shared-app.js';
import { resetWorkspace, request } from '../../support/page/workspace.js';

// A tree far taller than the window, so that only part of it is drawn at a time: folded and
// empty collections, base URL badges, long and short collections among them.
const shapes = [
  { open: true, count: 40 }, { open: false, count: 30 }, { open: true, count: 0 }, { open: true, count: 3, baseUrl: 'https://a.test' },
  { open: true, count: 120 }, { open: false, count: 0 }, { open: true, count: 1 }, { open: true, count: 75, baseUrl: 'https://b.test' },
];
const collections = shapes.map(({ open, count, baseUrl = '' }, col) => ({
  id: `c${col}`, name: `Collection ${col}`, open, baseUrl,
  requests: Array.from({ length: count }, (_, idx) => request(`c${col}r${idx}`, `Request ${idx} of ${col}`, { method: ['GET', 'POST', 'DELETE'][idx % 3] })),
}));

let page;
shareOneApp({}, {}, (app) => {
  page = app.page;
});
beforeEach(async () => {
  await page.setViewportSize({ width: 1200, height: 760 });
  await resetWorkspace(page, collections);
  await scrollTo(0);
});

// Scrolls the list and waits for the scroll event to have been handled.
async function scrollTo(top) {
  await page.$eval('#collections-list', (list, px) => { list.scrollTop = px; }, top);
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done))));
}

const scrollTop = () => page.$eval('#collections-list', (list) => list.scrollTop);

// Every drawn row and header, by id, with its place in the tree (from the list's top edge) and
// what it shows (a jump writes rows drawn for other requests over).
function drawnPlaces() {
  return page.$eval('#collections-list', (list) => {
    const origin = list.getBoundingClientRect().top - list.scrollTop;
    const places = {};
    const shows = {};
    const nodes = list.querySelectorAll('.col-header, .req-item');
    for (const node of nodes) {
      const id = node.dataset.req ?? `header ${node.dataset.col}`;
      places[id] = node.getBoundingClientRect().top - origin;
      shows[id] = `${node.className} ${node.textContent}`;
    }
    // The tree's own height: the end of its last collection and the list's padding under it.
    const end = list.querySelector('.collection:last-child')?.getBoundingClientRect().bottom - origin;
    return { places, shows, count: nodes.length, height: list.scrollHeight, treeHeight: end + parseFloat(getComputedStyle(list).paddingBottom) };
  });
}

// Scrolls by the mouse wheel over the sidebar until the row is drawn, as a user looking for it.
async function scrollUntilDrawn(selector, step = 500) {
  await page.hover('#collections-list');
  for (let turn = 0; turn < 200 && await page.locator(selector).count() === 0; turn += 1) {
    await page.mouse.wheel(0, step);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done))));
  }
  assert.equal(await page.locator(selector).count(), 1, `${selector} drawn after scrolling`);
}

// The tree drawn whole in a window tall enough for it, then drawn in part at places along it
// and scrolled by small steps: every row drawn sits where the whole tree puts it, and the list
// keeps the whole tree's height.
async function partsSitWhereTheWholeTreePutsThem() {
  await page.setViewportSize({ width: 1200, height: 9000 });
  await resetWorkspace(page, collections);
  const whole = await drawnPlaces();
  const requestsShown = collections.reduce((sum, col) => sum + (col.open ? col.requests.length : 0), 0);
  assert.equal(Object.keys(whole.places).length, collections.length + requestsShown);

  await page.setViewportSize({ width: 1200, height: 760 });
  await resetWorkspace(page, collections);
  for (const fraction of [0, 0.2, 0.45, 0.7, 1, 0.1]) {
    await scrollTo(Math.round(whole.treeHeight * fraction));
    const part = await drawnPlaces();
    assert.equal(part.height, whole.treeHeight, `at ${fraction}: the list keeps the whole tree's height`);
    const drawn = Object.keys(part.places);
    assert.ok(drawn.length > 20 && drawn.length < 150, `at ${fraction}: ${drawn.length} rows drawn`);
    for (const id of drawn) {
      assert.equal(part.places[id], whole.places[id], `at ${fraction}: ${id}`);
      assert.equal(part.shows[id], whole.shows[id], `at ${fraction}: what ${id} shows`);
    }
  }
  // Small steps keep the rows still in the window and add those that come into it.
  await scrollTo(Math.round(whole.treeHeight * 0.4));
  for (const step of [250, 250, 250, 700, 250, -250, -250, -900, -250, 250]) {
    const at = await scrollTop() + step;
    await scrollTo(at);
    const part = await drawnPlaces();
    assert.equal(part.height, whole.treeHeight, `at ${at} px`);
    assert.equal(part.count, Object.keys(part.places).length, `at ${at} px: each row drawn once`);
    for (const id of Object.keys(part.places)) {
      assert.equal(part.places[id], whole.places[id], `at ${at} px: ${id}`);
      assert.equal(part.shows[id], whole.shows[id], `at ${at} px: what ${id} shows`);
    }
  }
}

test('sidebar: only part of a long tree is drawn, and every part sits where the whole tree puts it', partsSitWhereTheWholeTreePutsThem);

const farRequests = [
  { name: 'Request 119 of 4', note: 'the end of the longest collection' },
  { name: 'Request 0 of 6', note: 'after a folded and an empty collection' },
  { name: 'Request 74 of 7', note: 'the very last row' },
];

test('sidebar: a request far down is found by scrolling, opens on a click and stays highlighted', async () => {
  for (const { name, note } of farRequests) {
    await resetWorkspace(page, collections);
    await scrollTo(0);
    const item = `.req-item:has(.req-name:text-is("${name}"))`;
    assert.equal(await page.locator(item).count(), 0, `${note}: not drawn at first`);
    await scrollUntilDrawn(item);
    await page.click(item);
    assert.equal(await page.inputValue('#req-name-input'), name, note);
    assert.equal(await page.textContent('.req-item.active .req-name'), name, note);
  }
});

test('sidebar: the highlight follows the active tab through scrolling away and back', async () => {
  const far = '.req-item:has(.req-name:text-is("Request 100 of 4"))';
  await scrollUntilDrawn(far);
  await page.click(far);
  const back = await scrollTop();
  await scrollTo(0);
  assert.equal(await page.locator('.req-item.active').count(), 0, 'the active row is not drawn at the top');
  // Another request made active while the first is out of view.
  await page.click('.req-item:has(.req-name:text-is("Request 2 of 0"))');
  await scrollTo(back);
  assert.equal(await page.locator(`${far}.active`).count(), 0);
  await page.click('.req-tab-pill:has(.req-tab-name:text-is("Request 100 of 4"))');
  assert.deepEqual(await page.$$eval('.req-item.active .req-name', (els) => els.map((el) => el.textContent)), ['Request 100 of 4']);
  await scrollTo(0);
  assert.equal(await page.locator('.req-item.active').count(), 0);
});

test('sidebar: a redraw keeps the scroll position and the rows under it', async () => {
  await scrollTo(3000);
  const before = await drawnPlaces();
  const top = await scrollTop();
  // Folding a collection below the view and a rename both redraw the tree.
  await page.evaluate(async () => {
    const { toggleCollection, renameCollection } = await import('/js/actions/collections.js');
    toggleCollection('c7');
    renameCollection('c0', 'Renamed');
  });
  assert.equal(await scrollTop(), top);
  const after = await drawnPlaces();
  const kept = Object.keys(before.places).filter((id) => id.startsWith('c4'));
  assert.ok(kept.length > 10);
  for (const id of kept) assert.equal(after.places[id], before.places[id], id);
});

test('sidebar: folding a collection from far down shows the rows that come up under the view', async () => {
  const header = '.col-header[data-col="c7"]';
  await scrollUntilDrawn(header);
  await page.$eval(header, (el) => el.scrollIntoView({ block: 'start' }));
  await page.click(header);
  // The tree is now shorter than the place it was scrolled to: the list is pulled back and the
  // rows there are drawn.
  await eventually(async () => {
    const { rows, bottom } = await page.$eval('#collections-list', (list) => ({
      rows: list.querySelectorAll('.req-item').length,
      bottom: list.scrollTop + list.clientHeight >= list.scrollHeight - 1,
    }));
    assert.ok(bottom && rows > 10, `${rows} rows drawn at the end`);
  });
  assert.equal(await page.locator(`${header}.open`).count(), 0);
  await page.click(header);
  assert.equal(await page.locator('.collection[data-col="c7"] .req-item').count() > 0, true);
});

test('collection menu: opened on a collection far down, placed below its button', async () => {
  const header = '.col-header[data-col="c7"]';
  await scrollUntilDrawn(header);
  await page.hover(header);
  await page.click(`${header} .col-dots-btn`);
  const box = await page.$eval(`${header} .col-dots-btn`, (el) => el.getBoundingClientRect().toJSON());
  const top = await page.$eval('.col-menu', (el) => parseFloat(el.style.top));
  assert.ok(Math.abs(top - (box.bottom + 2)) < 0.5, `menu top ${top}, button bottom ${box.bottom}`);
  await page.click('.col-menu-item:has-text("Add request")');
  await page.waitForSelector('#dialog-overlay.visible');
  await page.fill('#dialog-input', 'Added far down');
  await page.click('#dialog-confirm');
  await scrollUntilDrawn('.req-item:has(.req-name:text-is("Added far down"))');
  assert.equal(await page.textContent('.req-item.active .req-name'), 'Added far down');
});

// Last: the page is reloaded with these rules for the rest of the file.
test('sidebar: rows the style sheet lays out at other heights still sit where the whole tree puts them', async () => {
  await page.addInitScript(() => document.addEventListener('DOMContentLoaded', () => {
    const style = document.createElement('style');
    style.textContent = '.col-header { height: 38px; margin-top: 4px } .req-item { height: 26px; margin: 2px 0 } .col-items { padding: 5px 0 9px 12px }';
    document.head.append(style);
  }));
  await page.reload();
  await page.waitForSelector('html[data-ready="true"]', { state: 'attached' });
  assert.equal(await page.$eval('.req-item', (item) => item.getBoundingClientRect().height), 26);
  await partsSitWhereTheWholeTreePutsThem();
});
