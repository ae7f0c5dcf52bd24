import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openApp, eventually } from '../../support/page/app.js';
import { shareOneApp } from './support/shared-app.js';
import { resetWorkspace, request } from '../../support/page/workspace.js';
import { parseJson, prettyJson } from '../../ui/js/core/json-text.js';

// About 900 KB of JSON: above the size drawn whole, with ids a double cannot hold.
const items = Array.from({ length: 6000 }, (_, idx) => `{"id": 1234567890123456${String(idx).padStart(4, '0')}, "name": "item ${idx}", "ok": ${idx % 2 === 0}, "note": null, "price": ${idx}.5}`);
items[4321] = items[4321].replace('"item 4321"', '"the needle"');
const BODY = `[${items.join(',')}]`;
const PRETTY = prettyJson(parseJson(BODY));

const answerWith = (body) => ({ status: 200, status_text: 'OK', headers: { 'content-type': 'application/json' }, body, elapsed_ms: 5 });

// Sends the one request of a fresh workspace and waits for the large body's first lines.
async function sendAndShow(page) {
  await resetWorkspace(page, [{ id: 'c', name: 'Big', open: true, requests: [request('r', 'Items')] }]);
  await page.click('.req-item[data-req="r"]');
  await page.click('#send-btn');
  await page.waitForSelector('#res-body.long .lt-line');
}

let page;
const shared = shareOneApp({ sendAnswer: answerWith(BODY) }, { contextOptions: { permissions: ['clipboard-read', 'clipboard-write'] } }, async (app) => {
  page = app.page;
  await sendAndShow(page);
});

// `check(page)` on a page of its own showing `body` as the answer, which must raise no error.
async function withLargeBody(body, check) {
  const own = await openApp(shared.harness, { sendAnswer: answerWith(body) });
  try {
    await sendAndShow(own.page);
    await check(own.page);
    assert.deepEqual(own.errors, []);
  } finally {
    await own.context.close();
  }
}

const drawn = () => page.evaluate(() => [...document.querySelectorAll('#res-body .lt-line')].map((line) => line.textContent));

test('large body: only the lines in sight are drawn, coloured as a small body is', async () => {
  const lines = await drawn();
  assert.ok(lines.length > 10 && lines.length < 200, `${lines.length} lines drawn of ${PRETTY.split('\n').length}`);
  assert.deepEqual(lines.slice(0, 3), ['[', '  {', '    "id": 12345678901234560000,']);
  assert.deepEqual(await page.evaluate(() => [...new Set([...document.querySelectorAll('#res-body .lt-line span')].map((span) => span.className))].sort()),
    ['json-bool', 'json-key', 'json-null', 'json-num', 'json-str']);
  // The scroll height grows while the lines are found: scrolled again until the last is in.
  await eventually(async () => {
    await page.evaluate(() => { const body = document.querySelector('#res-body'); body.scrollTop = body.scrollHeight; });
    assert.equal((await drawn()).at(-1), ']');
  });
});

test('large body: Ctrl+F finds text anywhere and brings it into sight', async () => {
  await page.click('#res-body');
  await page.keyboard.press('Control+f');
  await page.keyboard.type('NEEDLE');
  await eventually(async () => assert.equal(await page.textContent('.lt-count'), '1 of 1'));
  await eventually(async () => assert.equal(await page.textContent('#res-body .lt-match'), 'needle'));
  await page.fill('.lt-search input', 'item 1');
  await eventually(async () => assert.equal(await page.textContent('.lt-count'), '1 of 1111'));
  // Searched as shown: a member's name, its colon and space, and its value.
  await page.fill('.lt-search input', '"note": null');
  await eventually(async () => assert.equal(await page.textContent('.lt-count'), '1 of 6000'));
  await page.fill('.lt-search input', 'item 1');
  await eventually(async () => assert.equal(await page.textContent('.lt-count'), '1 of 1111'));
  await page.keyboard.press('Enter');
  assert.equal(await page.textContent('.lt-count'), '2 of 1111');
  await page.keyboard.press('Shift+Enter');
  await page.keyboard.press('Shift+Enter');
  assert.equal(await page.textContent('.lt-count'), '1111 of 1111');
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('.lt-search').count(), 0);
});

test('large body: Copy, and Ctrl+A then copy, give the whole pretty body with its exact digits', async () => {
  await page.click('#res-copy-btn');
  await eventually(async () => assert.equal(await page.textContent('#res-copy-btn'), '✓ Copied'));
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), PRETTY);
  await page.evaluate(() => navigator.clipboard.writeText(''));
  await page.click('#res-body');
  await page.keyboard.press('Control+a');
  await page.keyboard.press('Control+c');
  await eventually(async () => assert.equal((await page.evaluate(() => navigator.clipboard.readText())).length, PRETTY.length));
});

test('large body: members are drawn where a small body has them, a name given again at its first place with its last value', async () => {
  const strings = Array.from({ length: 6000 }, (_, idx) => `"${String(idx).padStart(100, 'a')}"`);
  await withLargeBody(`{"b": 0, "1": [${strings.join(',')}], "b": "again"}`, async (own) => {
    const lines = () => own.locator('#res-body .lt-line').allTextContents();
    await eventually(async () => assert.deepEqual((await lines()).slice(0, 2), ['{', '  "1": [']));
    await eventually(async () => {
      await own.evaluate(() => { const scroller = document.querySelector('#res-body'); scroller.scrollTop = scroller.scrollHeight; });
      assert.deepEqual((await lines()).slice(-3), ['  ],', '  "b": "again"', '}']);
    });
  });
});

test('large body: switching quickly between tabs of large bodies ends on the one shown last', async () => {
  const bodyOf = (name) => `[${Array.from({ length: 40000 }, (_, idx) => `{"tab": "${name}", "n": ${idx}}`).join(',')}]`;
  const own = await openApp(shared.harness, { sendAnswer: answerWith(bodyOf('first')) });
  const { page: tabs } = own;
  try {
    await resetWorkspace(tabs, [{ id: 'c', name: 'Big', open: true, requests: [request('r1', 'One'), request('r2', 'Two')] }]);
    await tabs.click('.req-item[data-req="r1"]');
    await tabs.click('#send-btn');
    await tabs.waitForSelector('#res-body.long .lt-line');
    await tabs.evaluate((body) => { window.__fake.config.sendAnswer = body; }, answerWith(bodyOf('second')));
    await tabs.click('.req-item[data-req="r2"]');
    await tabs.click('#send-btn');
    await tabs.waitForSelector('#res-body.long .lt-line');
    await tabs.evaluate(() => {
      for (let turn = 0; turn < 9; turn += 1) document.querySelector(`#req-tab-bar .req-tab-pill[data-idx="${turn % 2}"]`).click();
    });
    await eventually(async () => assert.match(await tabs.textContent('#res-body .lt-line:nth-child(3)'), /"tab": "first"/));
    // The whole body comes: its last line can be reached once it is found.
    await eventually(async () => {
      await tabs.evaluate(() => { const scroller = document.querySelector('#res-body'); scroller.scrollTop = scroller.scrollHeight; });
      assert.deepEqual((await tabs.locator('#res-body .lt-line').allTextContents()).slice(-2), ['  }', ']']);
    });
    assert.deepEqual(own.errors, []);
  } finally {
    await own.context.close();
  }
});

test('large body: a body that looks like JSON until its end is shown as it came, from the top', async () => {
  await withLargeBody(`[${Array.from({ length: 60000 }, (_, idx) => `{"n": ${idx}}`).join(', ')}, {"cut`, async (own) => {
    await eventually(async () => {
      const lines = await own.locator('#res-body .lt-line').allTextContents();
      assert.equal(lines.length, 1);
      assert.match(lines[0], /^\[\{"n": 0\}, \{"n": 1\}, .* … [\d,]+ more characters$/);
    });
    assert.equal(await own.evaluate(() => document.querySelector('#res-body').scrollTop), 0);
    assert.equal(await own.locator('#res-body .lt-line span.json-key').count(), 0);
  });
});

test('large body: a line of megabytes is drawn in part, and a match far along it is drawn with its surroundings', async () => {
  await withLargeBody(`${'a'.repeat(1_500_000)}NEEDLE${'b'.repeat(100)}`, async (own) => {
    // Compared as the notes and the count of letters drawn, not megabytes of text.
    const drawnParts = async () => (await own.textContent('#res-body .lt-line')).replace(/a{100,}/, (run) => `<${run.length} a>`);
    assert.equal(await drawnParts(), '<20000 a> … 1,480,106 more characters');
    await own.click('#res-body');
    await own.keyboard.press('Control+f');
    await own.keyboard.type('needle');
    await eventually(async () => assert.equal(await own.textContent('#res-body .lt-match'), 'NEEDLE'));
    assert.equal(await drawnParts(), `… 1,480,106 more characters … <19894 a>NEEDLE${'b'.repeat(100)}`);
  });
});

test('a small body takes the same road: drawn whole with its long line cut, found with Ctrl+F, copied whole', async () => {
  const body = `{"image": "${'QUJD'.repeat(10000)}needle", "id": 12345678901234567890, "n": 1.50}`;
  const pretty = prettyJson(parseJson(body));
  const own = await openApp(shared.harness, { sendAnswer: answerWith(body) }, { contextOptions: { permissions: ['clipboard-read', 'clipboard-write'] } });
  const { page: small } = own;
  try {
    await resetWorkspace(small, [{ id: 'c', name: 'Small', open: true, requests: [request('r', 'Image')] }]);
    await small.click('.req-item[data-req="r"]');
    await small.click('#send-btn');
    await small.waitForSelector('#res-body .json-num');
    // Drawn whole (not in sight only), each line as a large body's: the long one cut with a note.
    assert.equal(await small.locator('#res-body.long').count(), 0);
    const shown = await small.textContent('#res-body');
    assert.equal(shown.split('\n').length, pretty.split('\n').length);
    assert.match(shown, /^\{\n {2}"image": "(QUJD){4997} … 20,020 more characters\n {2}"id": 12345678901234567890,\n {2}"n": 1\.5\n\}$/);
    await small.click('#res-body');
    await small.keyboard.press('Control+f');
    await small.keyboard.type('NEEDLE');
    await eventually(async () => assert.equal(await small.textContent('.lt-count'), '1 of 1'));
    assert.equal(await small.textContent('#res-body .lt-match'), 'needle');
    await small.keyboard.press('Escape');
    await small.click('#res-copy-btn');
    await eventually(async () => assert.equal(await small.evaluate(() => navigator.clipboard.readText()), pretty));
    await small.evaluate(() => navigator.clipboard.writeText(''));
    await small.click('#res-body');
    await small.keyboard.press('Control+a');
    await small.keyboard.press('Control+c');
    await eventually(async () => assert.equal(await small.evaluate(() => navigator.clipboard.readText()), pretty));
    assert.deepEqual(own.errors, []);
  } finally {
    await own.context.close();
  }
});
