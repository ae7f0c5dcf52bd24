// The window's look in the app's own engine: the regions at the smallest window, the console
// opened after folded sends, the logo's subtitle, and the boxes' spring-in at each opening.
// Screenshots go to build/screenshots/ for looking at; what is asserted is measured in the page.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { createServer } from 'node:http';
import { mkdir, writeFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { eventually } from './support/eventually.mjs';
import { shareOneApp } from './support/shared-app.mjs';
import { probeLayout } from '../ui-browser/support/layout-probe.js';

const SCREENSHOTS = resolve(dirname(fileURLToPath(import.meta.url)), '../../build/screenshots');
// An answer longer than the response panel at every size.
const LONG_BODY = JSON.stringify(Object.fromEntries(Array.from({ length: 80 }, (_, n) => [`field${n}`, `value ${n}`])));
const PARAMS = Array.from({ length: 14 }, (_, n) => `p${n}=${n}`).join('&');

const server = createServer((request, response) => {
  response.writeHead(200, { 'content-type': 'application/json' });
  response.end(LONG_BODY);
});
const shared = shareOneApp({ server }, ({ app }) =>
  eventually(() => app.execute('return document.documentElement.dataset.ready === "true";'), 'start-up'));

async function resizeWindow(width, height) {
  await shared.app.session.command('POST', '/window/rect', { width, height });
  await eventually(async () => {
    const [innerWidth, innerHeight] = await shared.app.execute('return [innerWidth, innerHeight];');
    return innerWidth === width && innerHeight === height;
  }, `a window of ${width} × ${height}`);
}

// Sends the open request to the loopback server with the parameters in its URL, and waits until
// its answer and its console row are shown.
async function send(mark) {
  const rows = await shared.app.execute('return document.querySelectorAll(".clog-row").length;');
  await shared.app.execute(`const field = document.querySelector('#url-input');
    field.value = arguments[0];
    field.dispatchEvent(new Event('input', { bubbles: true }));`, [`${shared.base}/${mark}?${PARAMS}`]);
  await shared.app.session.click('#send-btn');
  await eventually(() => shared.app.execute(
    'return document.querySelector("#send-btn").textContent === "Send" && document.querySelectorAll(".clog-row").length > arguments[0];', [rows]),
  `the answer to ${mark}`);
}

const consoleExpanded = () => shared.app.execute('return !document.querySelector("#console-panel").classList.contains("collapsed");');

async function setConsole(expanded) {
  if (await consoleExpanded() !== expanded) await shared.app.execute('document.querySelector("#console-bar .console-title").click();');
}

async function applyTheme(id) {
  await shared.app.session.click('#theme-picker-btn');
  await shared.app.execute('document.querySelector(`.theme-option[data-theme="${arguments[0]}"]`).click();', [id]);
}

async function screenshot(name) {
  await mkdir(SCREENSHOTS, { recursive: true });
  const png = await shared.app.session.command('GET', '/screenshot');
  await writeFile(join(SCREENSHOTS, `${name}.png`), Buffer.from(png, 'base64'));
}

describe('the window at its minimum', () => {
  test('800 × 500 with the banner, an answer and the console folded or open: regions side by side, every end reachable', async () => {
    await resizeWindow(800, 500);
    for (let n = 0; n < 6; n += 1) await send(`order-${n}`);
    for (const theme of ['midnight', 'light']) {
      await applyTheme(theme);
      for (const expanded of [false, true]) {
        await setConsole(expanded);
        const layout = await shared.app.execute(`return (${probeLayout})();`);
        const label = `${theme}, console ${expanded ? 'open' : 'folded'}`;
        assert.deepEqual({ overlaps: layout.overlaps, outside: layout.outside, workspaceScrolls: layout.workspaceScrolls },
          { overlaps: [], outside: [], workspaceScrolls: false }, label);
        assert.ok(layout.editor.min >= 100 && layout.editor.height >= layout.editor.min - 0.5, `${label}: editor ${JSON.stringify(layout.editor)}`);
        const reachable = { '#tab-content': 'reachable', '#res-body': 'reachable' };
        if (expanded) reachable['#console-body'] = 'reachable';
        assert.deepEqual(layout.lastLines, reachable, label);
        await screenshot(`e2e-800x500-${theme}-console-${expanded ? 'open' : 'folded'}`);
      }
    }
    await applyTheme('midnight');
  });

  test('the console opened after sends made while it was folded shows the newest row', async () => {
    await setConsole(true);
    await setConsole(false);
    for (let n = 0; n < 4; n += 1) await send(`folded-${n}`);
    await setConsole(true);
    const view = await shared.app.execute(`const body = document.querySelector('#console-body');
      const rows = body.querySelectorAll('.clog-row');
      const last = rows[rows.length - 1];
      const box = body.getBoundingClientRect();
      const row = last.getBoundingClientRect();
      return { gap: body.scrollHeight - body.scrollTop - body.clientHeight, shown: row.top >= box.top && row.bottom <= box.bottom + 0.5,
        url: last.querySelector('.clog-url').textContent };`);
    assert.equal(view.gap, 0);
    assert.equal(view.shown, true);
    assert.match(view.url, /\/folded-3\?/);
  });
});

describe('the top bar', () => {
  // The subtitle is whole inside the logo's box where it fits on one line, and wholly outside
  // that clipped box where it does not.
  const widths = [{ width: 1200, subtitle: 'whole' }, { width: 1100, subtitle: 'gone' }, { width: 1000, subtitle: 'whole' }, { width: 800, subtitle: 'gone' }];

  test('the logo\'s subtitle shows where it fits on one line and is gone whole where it does not', async () => {
    for (const { width, subtitle } of widths) {
      await resizeWindow(width, width === 800 ? 500 : 760);
      const seen = await shared.app.execute(`const logo = document.querySelector('.logo').getBoundingClientRect();
        const sub = document.querySelector('.logo-sub').getBoundingClientRect();
        if (sub.top >= logo.top && sub.bottom <= logo.bottom && sub.right <= logo.right) return 'whole';
        return sub.top >= logo.bottom || sub.width === 0 ? 'gone' : 'cut';`);
      assert.equal(seen, subtitle, `${width} px`);
    }
    await resizeWindow(1200, 760);
  });
});

describe('boxes spring in at every opening', () => {
  // Counts the boxes' scaleIn starts; the count of one box goes up at each opening.
  const cases = [
    { name: 'the help panel', box: '#help-box', open: 'document.querySelector("#help-btn").click();', close: 'document.querySelector("#help-close").click();', gone: '#help-modal' },
    { name: 'the environments modal', box: '.env-modal-box', open: 'document.querySelector("#open-env-btn").click();', close: 'document.querySelector("#env-modal-close").click();', gone: '#env-modal' },
    { name: 'the dialog', box: '#dialog-box', open: 'import("/js/view/widgets/dialogs.js").then((dialogs) => dialogs.dlgConfirm("Delete", "Sure?"));', close: 'document.querySelector("#dialog-cancel").click();', gone: '#dialog-overlay' },
  ];

  for (const { name, box, open, close, gone } of cases) {
    test(`${name}: opened, closed and opened again, its box plays the spring-in each time`, async () => {
      await shared.app.execute(`window.__springs = 0;
        document.querySelector(arguments[0]).addEventListener('animationstart', (event) => {
          if (event.animationName === 'scaleIn' && event.target === event.currentTarget) window.__springs += 1;
        });`, [box]);
      const hidden = () => shared.app.execute('return getComputedStyle(document.querySelector(arguments[0])).display === "none";', [gone]);
      for (const opening of [1, 2, 3]) {
        await shared.app.execute(open);
        await eventually(() => shared.app.execute('return window.__springs === arguments[0];', [opening]), `spring-in ${opening} of ${name}`);
        await shared.app.execute(close);
        await eventually(hidden, `${name} closed`);
      }
    });
  }
});
