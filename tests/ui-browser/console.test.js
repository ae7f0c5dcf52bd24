import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { hostCalls, eventually, visibleToasts } from '../../support/page/app.js';
import { shareOneApp } from './support/shared-app.js';
import { resetWorkspace } from '../../support/page/workspace.js';

// One page for the whole file, in a zone two hours east of UTC with the clipboard open to it.
// Entries are written through the console's own action, as the send pipeline writes them.
const consoleMessages = [];
let page;
shareOneApp({}, {
  contextOptions: { permissions: ['clipboard-read', 'clipboard-write'], timezoneId: 'Etc/GMT-2' },
}, (app) => {
  page = app.page;
  page.on('console', (message) => consoleMessages.push(message.text()));
});
beforeEach(async () => {
  await page.setViewportSize({ width: 1200, height: 760 });
  await page.evaluate(async () => {
    (await import('/js/actions/console.js')).clearConsole();
    window.__fake.calls.length = 0;
    window.__fake.config.appendLogError = null;
  });
  await expandPanel();
});

const MASK = '********';

function sent(extra = {}) {
  return {
    name: 'Get user', method: 'GET', url: 'https://api.test/users/1', collection: 'Users', env: 'Staging',
    authType: 'none', authSource: 'request', bodyType: null, bodySize: null, resolvedHeaders: {}, ...extra,
  };
}

const answered = (status, extra = {}) => ({
  level: status >= 500 ? 'warn' : 'info', request: sent(extra), vars: [],
  response: { status, statusText: 'Text', elapsed_ms: 42, size: '1.2 KB' },
});
const failed = (message, extra = {}) => ({ level: 'error', request: sent(extra), vars: [], error: { message, stack: null } });

// Writes the entries one after another, each waiting for its append, as senders do.
function write(...entries) {
  return page.evaluate(async (list) => {
    const { writeLog } = await import('/js/actions/console.js');
    for (const members of list) await writeLog(members);
  }, entries);
}

async function expandPanel() {
  if (await page.$eval('#console-panel', (panel) => panel.classList.contains('collapsed'))) {
    await page.click('#console-bar .console-title');
  }
}

function rows() {
  return page.$$eval('#console-body .clog-row', (list) => list.map((row) => ({
    classes: row.className,
    summary: [...row.querySelector('.clog-summary').children].map((part) => part.textContent),
    title: row.querySelector('.clog-url')?.title,
  })));
}

// Rows sit in runs; the idx-th row of the whole list.
const rowAt = (idx) => page.locator('#console-body .clog-row').nth(idx);
const clickRow = (idx) => rowAt(idx).locator('.clog-summary').click();

// The detail of the row at idx, opened by a click, as section title → lines "key → value" (a
// keyless line alone).
async function detail(idx) {
  if (!(await rowAt(idx).evaluate((row) => row.classList.contains('expanded')))) await clickRow(idx);
  return rowAt(idx).locator('.clog-detail').evaluate((block) => {
    const sections = {};
    let current = null;
    for (const node of block.children) {
      // The row's actions (its copy button) are no section line.
      if (node.classList.contains('clog-actions')) continue;
      if (node.classList.contains('clog-section')) {
        current = node.textContent;
        sections[current] = [];
      } else {
        sections[current].push(node.textContent);
      }
    }
    return sections;
  });
}

function badge() {
  return page.$eval('#console-count', (el) => ({
    text: el.textContent, shown: getComputedStyle(el).display !== 'none', error: el.classList.contains('has-error'),
  }));
}

const clipboard = () => page.evaluate(() => navigator.clipboard.readText());
const setClipboard = (text) => page.evaluate((value) => navigator.clipboard.writeText(value), text);

// The theme's colour token as a computed colour, to compare with computed styles.
function tokenColour(name) {
  return page.evaluate((token) => {
    const probe = document.createElement('span');
    probe.style.color = `var(${token})`;
    document.body.append(probe);
    const colour = getComputedStyle(probe).color;
    probe.remove();
    return colour;
  }, name);
}

test('summaries: level, method badge, URL with its tooltip, status class, time and size, collection', async () => {
  await write(
    answered(200),
    answered(404, { method: 'delete' }),
    answered(503, { method: 'POST', collection: null }),
    failed('Connection refused (os error 111)', { method: undefined, url: '' }),
    { level: 'info', type: 'oauth', tokenUrl: 'https://auth.test/token', token: MASK, expiresIn: 3600, credMethod: 'body' },
    { level: 'error', type: 'oauth', tokenUrl: 'https://auth.test/token', error: { message: 'HTTP 401' } },
  );
  const drawn = await rows();
  const time = drawn[0].summary[0];
  assert.match(time, /^\d\d:\d\d:\d\d$/);
  assert.deepEqual(drawn.map(({ classes, summary }) => [classes, summary.slice(1)]), [
    ['clog-row level-info', ['►', 'GET', 'https://api.test/users/1', '200', '42ms', '1.2 KB', 'Users']],
    ['clog-row level-info', ['►', 'DELETE', 'https://api.test/users/1', '404', '42ms', '1.2 KB', 'Users']],
    ['clog-row level-warn', ['►', 'POST', 'https://api.test/users/1', '503', '42ms', '1.2 KB']],
    ['clog-row level-error', ['►', 'GET', '—', '✕ error', 'Users']],
    ['clog-row level-info', ['►', 'OAuth', 'https://auth.test/token', '✓ token', '3600s']],
    ['clog-row level-error', ['►', 'OAuth', 'https://auth.test/token', '✕ failed']],
  ]);
  assert.equal(drawn[0].title, 'https://api.test/users/1');
  const classes = await page.$$eval('#console-body .clog-row', (list) => list.map((row) => [
    row.querySelector('.clog-badge').className, row.querySelector('.clog-status').className,
  ]));
  assert.deepEqual(classes, [
    ['clog-badge badge-GET', 'clog-status res-2xx'],
    ['clog-badge badge-DELETE', 'clog-status res-4xx'],
    ['clog-badge badge-POST', 'clog-status res-5xx'],
    ['clog-badge badge-GET', 'clog-status res-err'],
    ['clog-badge badge-POST', 'clog-status res-2xx'],
    ['clog-badge badge-POST', 'clog-status res-err'],
  ]);
  const borders = await page.$$eval('#console-body .clog-row', (list) => list.map((row) => getComputedStyle(row).borderLeftColor));
  const [amber, red] = [await tokenColour('--amber'), await tokenColour('--red')];
  assert.deepEqual([borders[1] === amber || borders[1] === red, borders[2], borders[3], borders[5]], [false, amber, red, red]);
});

test('a long URL is cut with an ellipsis and a long collection name held to 110 px, both whole in their tooltips', async () => {
  const url = `https://api.test/${'segment/'.repeat(60)}end`;
  const collection = 'A collection with a name far too long for its place';
  await write(answered(200, { url, collection }));
  const shape = await page.$eval('#console-body .clog-row', (row) => {
    const urlPart = row.querySelector('.clog-url');
    const colPart = row.querySelector('.clog-collection');
    return {
      urlCut: urlPart.scrollWidth > urlPart.clientWidth && getComputedStyle(urlPart).textOverflow === 'ellipsis',
      urlTitle: urlPart.title,
      colWidth: colPart.getBoundingClientRect().width,
      colTitle: colPart.title,
      fitsRow: row.querySelector('.clog-summary').scrollWidth <= row.querySelector('.clog-summary').clientWidth,
    };
  });
  assert.deepEqual(shape, { urlCut: true, urlTitle: url, colWidth: 110, colTitle: collection, fitsRow: true });
});

test('detail: sections in order, unresolved variables in red, no automatic headers, masked credentials, text never markup', async () => {
  const markup = '<img src=x onerror="window.__injected=1">';
  await write({
    level: 'info',
    request: sent({
      name: markup, method: 'POST', authType: 'bearer', authSource: 'collection', bodyType: 'json', bodySize: '57B',
      resolvedHeaders: { 'User-Agent': 'Custom/2', Authorization: MASK, 'X-Note': markup, Accept: '*/*', Connection: 'close' },
    }),
    vars: [
      { key: 'host', raw: '{{host}}', resolved: 'api.test' },
      { key: 'missing', raw: '{{missing}}', resolved: '{{missing}}' },
      { key: 'empty', raw: '{{empty}}', resolved: '' },
      { key: 'token', raw: '{{token}}', resolved: MASK },
    ],
    response: { status: 201, statusText: 'Created', elapsed_ms: 7, size: '0 B' },
  }, failed('Could not resolve host: nowhere.test'), answered(200, { resolvedHeaders: { 'User-Agent': 'x', Accept: '*/*', Connection: 'keep-alive' } }));
  assert.deepEqual(await detail(0), {
    Request: ['name→' + markup, 'method→POST', 'url→https://api.test/users/1', 'collection→Users', 'environment→Staging',
      'auth→bearer (inherited)', 'body→json · 57B'],
    'Variable resolutions': ['{{host}}→api.test', '{{missing}}→unresolved', '{{empty}}→', `{{token}}→${MASK}`],
    'Headers sent': [`Authorization→${MASK}`, `X-Note→${markup}`],
    Response: ['status→201 Created', 'time→7ms', 'size→0 B'],
  });
  const tones = await rowAt(0).locator('.clog-val').evaluateAll((values) => values
    .filter((value) => getComputedStyle(value).color === getComputedStyle(document.querySelector('.tone-unresolved')).color)
    .map((value) => value.textContent));
  assert.deepEqual(tones, ['unresolved']);
  assert.equal(await tokenColour('--red'), await page.$eval('.tone-unresolved', (el) => getComputedStyle(el).color));
  assert.equal(await page.$$eval('#console-body img', (images) => images.length), 0);
  assert.equal(await page.evaluate(() => window.__injected), undefined);
  assert.deepEqual(await detail(1), {
    Request: ['name→Get user', 'method→GET', 'url→https://api.test/users/1', 'collection→Users', 'environment→Staging'],
    Error: ['Could not resolve host: nowhere.test'],
  });
  assert.deepEqual(Object.keys(await detail(2)), ['Request', 'Response'], 'only the automatic headers: no section');
});

test('one expanded row at a time; a second click on it collapses it', async () => {
  await write(answered(200), answered(404), answered(503));
  const expanded = () => page.$$eval('#console-body .clog-row', (list) => list
    .map((row, idx) => (row.classList.contains('expanded') ? idx : null)).filter((idx) => idx !== null));
  const detailShown = (idx) => rowAt(idx).locator('.clog-detail').evaluate((el) => el.offsetHeight > 0);
  const click = clickRow;
  await click(0);
  assert.deepEqual(await expanded(), [0]);
  assert.equal(await detailShown(0), true);
  await click(2);
  assert.deepEqual(await expanded(), [2]);
  assert.deepEqual([await detailShown(0), await detailShown(2)], [false, true]);
  await click(2);
  assert.deepEqual(await expanded(), []);
  await click(1);
  await rowAt(1).locator('.clog-detail').click();
  assert.deepEqual(await expanded(), [1], 'a click in the detail leaves it open, for selecting text');
});

test('the 501st entry drops the first, its row and its error mark: badge 500, copy gives 500 lines from the former second', async () => {
  await page.evaluate(async () => {
    const { writeLog } = await import('/js/actions/console.js');
    await writeLog({ level: 'error', n: 1, request: { url: 'https://api.test/1' } });
    for (let n = 2; n <= 500; n += 1) await writeLog({ level: 'info', n, request: { url: `https://api.test/${n}` } });
  });
  assert.deepEqual(await badge(), { text: '500', shown: true, error: true });
  await write({ level: 'info', n: 501, request: { url: 'https://api.test/501' } });
  assert.deepEqual(await badge(), { text: '500', shown: true, error: false });
  const urls = await page.$$eval('#console-body .clog-url', (list) => list.map((url) => url.textContent));
  assert.equal(urls.length, 500);
  assert.deepEqual([urls[0], urls[499]], ['https://api.test/2', 'https://api.test/501']);
  assert.equal((await hostCalls(page, 'append_log')).length, 501, 'every entry reached the file');
  await setClipboard('before');
  await page.click('#console-copy-btn');
  await eventually(async () => assert.notEqual(await clipboard(), 'before'));
  const lines = (await clipboard()).split('\n');
  assert.equal(lines.length, 500);
  assert.deepEqual([JSON.parse(lines[0]).n, JSON.parse(lines[499]).n], [2, 501]);
  assert.deepEqual(Object.keys(JSON.parse(lines[0])), ['ts', 'level', 'n', 'request']);
  const appended = (await hostCalls(page, 'append_log')).map((call) => call.args.line);
  assert.deepEqual(lines, appended.slice(1), 'the same lines as in the log file');
  await eventually(async () => assert.ok((await visibleToasts(page)).some((toast) => toast.text === 'Logs copied to clipboard' && toast.classes === 'toast toast-success')));
});

test('rows out of view stand in at their true height, after drops and with a row open', async () => {
  const writeUrls = (from, to) => page.evaluate(async ([first, last]) => {
    const { writeLog } = await import('/js/actions/console.js');
    for (let n = first; n <= last; n += 1) await writeLog({ level: 'info', request: { url: `https://api.test/${n}` } });
  }, [from, to]);
  await writeUrls(1, 500);
  await rowAt(260).locator('.clog-summary').click();
  // The oldest rows leave while their run is far out of view.
  await writeUrls(501, 530);
  // The list's height as drawn with runs skipped, then with every run drawn.
  const heights = () => page.evaluate(async () => {
    const body = document.querySelector('#console-body');
    const frame = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done)));
    // At the end, where the oldest rows were dropped out of view; a run's in-view state
    // follows a scroll a frame or two late.
    body.scrollTop = body.scrollHeight;
    for (let n = 0; n < 4; n += 1) await frame();
    const skipped = body.scrollHeight;
    const all = document.createElement('style');
    all.textContent = '.clog-run { content-visibility: visible !important; }';
    document.head.append(all);
    const drawn = body.scrollHeight;
    all.remove();
    return { skipped, drawn };
  });
  const { skipped, drawn } = await heights();
  assert.equal(skipped, drawn);
  assert.ok(drawn > 500 * 27, 'the open row adds its detail');
});

test('copy on an empty console says so and leaves the clipboard as it was', async () => {
  await setClipboard('kept text');
  await page.click('#console-copy-btn');
  await eventually(async () => assert.ok((await visibleToasts(page)).some((toast) => toast.text === 'Console is empty' && toast.classes === 'toast toast-warn')));
  assert.equal(await clipboard(), 'kept text');
});

test('a refused clipboard write copies through a hidden field instead', async () => {
  await write(answered(200), failed('boom'));
  await setClipboard('before');
  await page.evaluate(() => {
    window.__realWrite = navigator.clipboard.writeText;
    navigator.clipboard.writeText = () => Promise.reject(new DOMException('Write permission denied.', 'NotAllowedError'));
  });
  try {
    await page.click('#console-copy-btn');
    await eventually(async () => assert.ok((await visibleToasts(page)).some((toast) => toast.text === 'Logs copied to clipboard')));
  } finally {
    await page.evaluate(() => { navigator.clipboard.writeText = window.__realWrite; });
  }
  const lines = (await clipboard()).split('\n');
  assert.deepEqual(lines.map((line) => JSON.parse(line).level), ['info', 'error']);
  assert.equal(await page.$$eval('body > textarea', (fields) => fields.length), 0, 'the field is gone');
});

test('when both roads to the clipboard fail, nothing claims a copy', async () => {
  await write(answered(200));
  await setClipboard('before');
  await page.evaluate(() => {
    document.querySelector('#toast-container').replaceChildren();
    window.__realWrite = navigator.clipboard.writeText;
    window.__realExec = document.execCommand;
    navigator.clipboard.writeText = () => Promise.reject(new DOMException('Write permission denied.', 'NotAllowedError'));
    document.execCommand = (command) => {
      window.__execTried = command;
      return false;
    };
  });
  try {
    await page.click('#console-copy-btn');
    // The toast would follow the failed fallback within the same task's microtasks.
    await eventually(async () => assert.equal(await page.evaluate(() => window.__execTried), 'copy'));
    assert.deepEqual(await visibleToasts(page), []);
  } finally {
    await page.evaluate(() => {
      navigator.clipboard.writeText = window.__realWrite;
      document.execCommand = window.__realExec;
    });
  }
  assert.equal(await clipboard(), 'before');
});

test('the badge: hidden at 0, counts kept entries, red while any is an error; clear empties the list but not the file', async () => {
  assert.deepEqual(await badge(), { text: '0', shown: false, error: false });
  await write(answered(200), answered(503));
  assert.deepEqual(await badge(), { text: '2', shown: true, error: false }, 'a warning is not an error');
  await write(failed('x'));
  assert.deepEqual(await badge(), { text: '3', shown: true, error: true });
  const appends = (await hostCalls(page, 'append_log')).length;
  await page.click('#console-clear-btn');
  assert.deepEqual(await badge(), { text: '0', shown: false, error: false });
  assert.equal(await page.$$eval('#console-body > *', (list) => list.length), 0);
  assert.equal((await hostCalls(page, 'append_log')).length, appends, 'nothing written or removed');
  assert.equal(await page.$eval('#console-panel', (panel) => panel.classList.contains('collapsed')), false, 'the buttons do not fold the panel');
  await write(answered(200));
  assert.deepEqual((await rows()).length, 1);
});

test('new rows are followed near the end and leave a reader further up in place', async () => {
  await page.evaluate(async () => {
    const { writeLog } = await import('/js/actions/console.js');
    for (let n = 0; n < 40; n += 1) await writeLog({ level: 'info', request: { url: `https://api.test/${n}` } });
  });
  const position = () => page.$eval('#console-body', (body) => ({ top: body.scrollTop, gap: body.scrollHeight - body.scrollTop - body.clientHeight }));
  assert.equal((await position()).gap, 0, 'at the end while following');
  // The distance is taken with the new row (27 px) in place: 20 px up plus the row is under 60.
  await page.$eval('#console-body', (body) => { body.scrollTop = body.scrollHeight - body.clientHeight - 20; });
  await write(answered(200));
  assert.equal((await position()).gap, 0, 'near the end: follows');
  await page.$eval('#console-body', (body) => { body.scrollTop = 100; });
  await write(answered(200));
  const reading = await position();
  assert.equal(reading.top, 100, 'further up: stays');
  assert.ok(reading.gap > 60);
});

test('opening the panel after rows came in while it was folded shows the newest row', async () => {
  const url = (n) => `https://api.test/${n}`;
  const entries = (from, to) => Array.from({ length: to - from }, (_, n) => ({ level: 'info', request: sent({ url: url(from + n) }) }));
  await write(...entries(0, 20));
  // Folded and opened again with rows added meanwhile, across a run of 50 rows.
  for (const [from, to] of [[20, 60], [60, 75]]) {
    await page.click('#console-bar .console-title');
    await write(...entries(from, to));
    await page.click('#console-bar .console-title');
    const view = await page.$eval('#console-body', (body) => {
      const last = body.querySelector('.clog-run:last-child .clog-row:last-child').getBoundingClientRect();
      const box = body.getBoundingClientRect();
      return { gap: body.scrollHeight - body.scrollTop - body.clientHeight, lastShown: last.top >= box.top && last.bottom <= box.bottom + 0.5 };
    });
    assert.deepEqual(view, { gap: 0, lastShown: true }, `after rows ${from} to ${to - 1}`);
    assert.equal(await page.locator('#console-body .clog-row').last().locator('.clog-url').textContent(), url(to - 1));
  }
});

test('a failed append goes to the developer console only; the row stays', async () => {
  await page.evaluate(() => {
    window.__fake.config.appendLogError = 'Cannot create logs dir: Permission denied (os error 13)';
    document.querySelector('#toast-container').replaceChildren();
  });
  const before = consoleMessages.length;
  await write(answered(200));
  assert.equal((await rows()).length, 1);
  await eventually(() => assert.ok(consoleMessages.slice(before).some((text) => text.startsWith('Log write failed:') && text.includes('os error 13'))));
  assert.deepEqual(await visibleToasts(page), []);
});

test('panel: the bar toggles at 220 px, close remembers the height, resizing holds between 80 px and 60 % of the window', async () => {
  // A fresh page: nothing remembered yet.
  await page.reload();
  await page.waitForSelector('html[data-ready="true"]', { state: 'attached' });
  // No request open: the panel's own bounds, with no editor's minimum to leave room for.
  await resetWorkspace(page);
  // Collapsed, the panel is its 32 px bar and the 1 px line above it.
  const panel = () => page.$eval('#console-panel', (el) => ({
    collapsed: el.classList.contains('collapsed'), height: Math.round(el.getBoundingClientRect().height), inline: el.style.height,
    handle: getComputedStyle(document.querySelector('#console-resize-handle')).display !== 'none',
    list: getComputedStyle(document.querySelector('#console-body')).display !== 'none',
  }));
  assert.deepEqual(await panel(), { collapsed: true, height: 33, inline: '', handle: false, list: false });
  await page.click('#console-bar', { position: { x: 300, y: 16 } });
  assert.deepEqual(await panel(), { collapsed: false, height: 220, inline: '220px', handle: true, list: true });
  await page.click('#console-bar', { position: { x: 300, y: 16 } });
  assert.deepEqual(await panel(), { collapsed: true, height: 33, inline: '', handle: false, list: false });
  await page.click('#console-bar', { position: { x: 300, y: 16 } });

  const drag = async (dy) => {
    const box = await page.locator('#console-resize-handle').boundingBox();
    const [x, y] = [box.x + 200, box.y + box.height / 2];
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x, y - dy / 2);
    await page.mouse.move(x, y - dy);
    const during = await page.evaluate(() => ({
      dragging: document.querySelector('#console-resize-handle').classList.contains('dragging'),
      cursor: getComputedStyle(document.querySelector('#console-bar')).cursor,
      select: getComputedStyle(document.body).userSelect,
    }));
    await page.mouse.up();
    return during;
  };
  assert.deepEqual(await drag(100), { dragging: true, cursor: 'row-resize', select: 'none' });
  assert.equal((await panel()).height, 320);
  assert.equal(await page.$eval('#console-resize-handle', (el) => el.classList.contains('dragging')), false);
  assert.equal(await page.evaluate(() => getComputedStyle(document.body).userSelect), 'auto');
  await drag(400);
  assert.equal((await panel()).height, Math.floor(760 * 0.6));
  await drag(-1000);
  assert.equal((await panel()).height, 80);
  await drag(70);
  assert.equal((await panel()).height, 150);

  await page.click('#console-bar', { position: { x: 300, y: 16 } });
  await page.click('#console-bar', { position: { x: 300, y: 16 } });
  assert.equal((await panel()).height, 150, 'a released resize is remembered');
  await page.$eval('#console-panel', (el) => { el.style.height = '190px'; });
  await page.click('#console-close-btn');
  assert.deepEqual(await panel(), { collapsed: true, height: 33, inline: '', handle: false, list: false });
  await page.click('#console-close-btn');
  assert.equal((await panel()).collapsed, true, 'closing a closed panel changes nothing');
  await page.click('#console-bar .console-title');
  assert.equal((await panel()).height, 190, 'close remembers the height it had');
  await page.setViewportSize({ width: 1200, height: 600 });
  await drag(300);
  assert.equal((await panel()).height, 360);
});

// Last: a fixed clock also holds the page's timers (toasts) still.
test('the row shows the local time while the line goes to the file of the UTC date', async () => {
  // 00:30:15 on 1 March in a zone two hours east of UTC is 22:30:15 on 28 February in UTC.
  await page.clock.setFixedTime(new Date('2026-02-28T22:30:15.250Z'));
  await write(answered(200));
  assert.equal((await rows())[0].summary[0], '00:30:15');
  const [call] = await hostCalls(page, 'append_log');
  assert.equal(call.args.date, '2026-02-28');
  assert.match(call.args.line, /^\{"ts":"2026-02-28T22:30:15\.250Z","level":"info","request":/);
});
