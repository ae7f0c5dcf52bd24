import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness, openApp } from '../../support/page/app.js';

let harness;
before(async () => { harness = await startHarness(); });
after(async () => { await harness?.close(); });

async function withApp(host, run) {
  const app = await openApp(harness, host);
  try {
    await run(app.page);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.context.close();
  }
}

function themeState(page) {
  return page.evaluate(() => ({
    bodyClasses: [...document.body.classList].filter((name) => name.startsWith('theme-')).sort(),
    active: [...document.querySelectorAll('#theme-popover .theme-option.active')].map((el) => el.dataset.theme),
    stored: localStorage.getItem('lapi_theme'),
    popoverOpen: document.querySelector('#theme-popover').classList.contains('open'),
  }));
}

function colourOf(page, selector) {
  return page.$eval(selector, (el) => getComputedStyle(el).color);
}

test('themes: first start is Midnight, stored and marked active', async () => {
  await withApp({}, async (page) => {
    assert.deepEqual(await themeState(page), { bodyClasses: [], active: ['midnight'], stored: 'midnight', popoverOpen: false });
    const options = await page.$$eval('.theme-option', (els) => els.map((el) => [
      el.dataset.theme, el.querySelector('.theme-option-label').textContent, el.querySelectorAll('.theme-swatch-dot').length,
    ]));
    assert.deepEqual(options.map(([id]) => id), ['midnight', 'dracula', 'nord', 'monokai', 'solarized', 'light', 'light-warm']);
    assert.deepEqual(options[4], ['solarized', '☀ Solarized Dark', 3]);
  });
});

// Picking themes in turn: the body classes, the active option and the GET badge colour after each.
const pickCases = [
  { id: 'light', classes: ['theme-light', 'theme-light-badges'], get: 'rgb(5, 150, 105)' },
  { id: 'nord', classes: ['theme-nord'], get: 'rgb(16, 217, 138)' },
  { id: 'light-warm', classes: ['theme-light-badges', 'theme-light-warm'], get: 'rgb(5, 150, 105)' },
  { id: 'midnight', classes: [], get: 'rgb(16, 217, 138)' },
];

test('themes: each choice applies at once, is stored, marks its option and closes the popover', async () => {
  await withApp({}, async (page) => {
    for (const { id, classes, get } of pickCases) {
      await page.click('#theme-picker-btn');
      await page.click(`.theme-option[data-theme="${id}"]`);
      assert.deepEqual(await themeState(page), { bodyClasses: classes, active: [id], stored: id, popoverOpen: false }, id);
      assert.equal(await colourOf(page, '#collections-list .badge-GET'), get, `${id}: GET badge`);
    }
  });
});

test('themes: an unknown stored id gets its class, no option is active, Midnight colours stay', async () => {
  await withApp({ storage: { lapi_theme: 'sepia' } }, async (page) => {
    assert.deepEqual(await themeState(page), { bodyClasses: ['theme-sepia'], active: [], stored: 'sepia', popoverOpen: false });
    assert.equal(await page.$eval('body', (el) => getComputedStyle(el).backgroundColor), 'rgb(10, 11, 15)');
  });
});

test('themes: a stored theme is applied at start', async () => {
  await withApp({ storage: { lapi_theme: 'dracula' } }, async (page) => {
    assert.deepEqual((await themeState(page)).bodyClasses, ['theme-dracula']);
    assert.equal(await page.$eval('body', (el) => getComputedStyle(el).backgroundColor), 'rgb(26, 27, 38)');
  });
});

test('theme popover: the button toggles it, its title keeps it open, a click outside closes it', async () => {
  await withApp({}, async (page) => {
    const open = async () => (await themeState(page)).popoverOpen;
    await page.click('#theme-picker-btn');
    assert.equal(await open(), true);
    await page.click('#theme-popover-title');
    assert.equal(await open(), true);
    await page.click('#theme-picker-btn');
    assert.equal(await open(), false);
    await page.click('#theme-picker-btn');
    await page.click('#tab-content');
    assert.equal(await open(), false);
  });
});

function sidebarWidth(page) {
  return page.$eval('#sidebar', (el) => el.getBoundingClientRect().width);
}

const storedWidthCases = [
  ['160', 160], ['480', 480], ['300', 300], ['159', 250], ['481', 250], ['wide', 250], ['', 250],
];

test('sidebar: a stored width is applied only between 160 and 480 px', async () => {
  await withApp({}, async (page) => {
    for (const [stored, width] of storedWidthCases) {
      await page.evaluate((value) => localStorage.setItem('lapi_sb_width', value), stored);
      await page.reload();
      await page.waitForSelector('html[data-ready="true"]', { state: 'attached' });
      assert.equal(await sidebarWidth(page), width, `stored "${stored}"`);
    }
  });
});

test('sidebar: dragging holds the width at each limit and stores what it ends on', async () => {
  await withApp({}, async (page) => {
    const handle = await page.$eval('#sidebar-resize', (el) => {
      const box = el.getBoundingClientRect();
      return { x: box.left + box.width / 2, y: box.top + 200 };
    });
    await page.mouse.move(handle.x, handle.y);
    await page.mouse.down();
    assert.equal(await page.$eval('#sidebar-resize', (el) => el.classList.contains('dragging')), true);
    await page.mouse.move(handle.x + 600, handle.y, { steps: 4 });
    assert.equal(await sidebarWidth(page), 480);
    await page.mouse.move(handle.x - 400, handle.y, { steps: 4 });
    assert.equal(await sidebarWidth(page), 160);
    await page.mouse.move(handle.x + 37, handle.y, { steps: 2 });
    await page.mouse.up();
    assert.equal(await sidebarWidth(page), 287);
    assert.equal(await page.evaluate(() => localStorage.getItem('lapi_sb_width')), '287');
    assert.equal(await page.$eval('#sidebar-resize', (el) => el.classList.contains('dragging')), false);
  });
});

// Right-click targets: whether the web view's own menu is suppressed.
const contextMenuCases = [
  ['#url-input', false],
  ['#req-name-input', false],
  ['#dialog-input', false],
  ['#collections-list .req-item', true],
  ['#send-btn', true],
  ['#method-select', true],
  ['#topbar', true],
  ['#env-modal', true],
];

test('context menu: suppressed everywhere except text fields', async () => {
  await withApp({}, async (page) => {
    await page.evaluate(() => {
      const editable = document.createElement('div');
      editable.id = 'probe-editable';
      editable.contentEditable = 'true';
      document.querySelector('#tab-content').append(editable);
    });
    for (const [selector, blocked] of [...contextMenuCases, ['#probe-editable', false]]) {
      const prevented = await page.$eval(selector, (el) => {
        const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2 });
        el.dispatchEvent(event);
        return event.defaultPrevented;
      });
      assert.equal(prevented, blocked, selector);
    }
  });
});

test('regions: initial state, labels and tooltips of the frame', async () => {
  await withApp({}, async (page) => {
    const frame = await page.evaluate(() => {
      const shown = (selector) => getComputedStyle(document.querySelector(selector)).display !== 'none';
      const text = (selector) => document.querySelector(selector).textContent;
      const title = (selector) => document.querySelector(selector).title;
      return {
        title: document.title,
        firstInBody: document.body.firstElementChild.id,
        topbarHeight: document.querySelector('#topbar').getBoundingClientRect().height,
        appHeight: document.querySelector('#app').getBoundingClientRect().height,
        hidden: ['#response-panel', '#env-modal', '#dialog-overlay', '#help-modal', '#import-modal'].filter((s) => shown(s)),
        consoleCollapsed: document.querySelector('#console-panel').classList.contains('collapsed'),
        consoleBarHeight: document.querySelector('#console-bar').getBoundingClientRect().height,
        pageScrolls: document.scrollingElement.scrollHeight > innerHeight,
        labels: ['#open-file-btn', '#new-file-btn', '#export-data-btn', '#import-btn', '#env-btn', '#open-env-btn', '#help-btn', '#save-btn', '#banner-open-btn'].map(text),
        tooltips: ['#export-data-btn', '#import-btn', '#open-env-btn', '#theme-picker-btn', '#help-btn', '#new-col-btn', '#tab-scroll-left', '#tab-scroll-right'].map(title),
        fileStatusWidth: document.querySelector('#file-status').getBoundingClientRect().width,
        topbarFits: document.querySelector('#topbar').scrollWidth <= document.querySelector('#topbar').clientWidth,
      };
    });
    assert.deepEqual(frame, {
      title: 'Korvane',
      firstInBody: 'toast-container',
      topbarHeight: 52,
      appHeight: 760,
      hidden: [],
      consoleCollapsed: true,
      consoleBarHeight: 32,
      pageScrolls: false,
      labels: ['📂 Open file', '✦ New file', '⬇ Export data', '⬆ Import', 'env: none ▾', '⚙ Env', '?', 'save', 'Link a file'],
      tooltips: ['Download a copy of your data as JSON', 'Import Postman collection or environment file', 'Manage environments', 'Choose theme', 'Help', 'New collection', 'Scroll left', 'Scroll right'],
      fileStatusWidth: 160,
      topbarFits: true,
    });
  });
});

// Window widths down to the minimum: every top bar control whole on screen, the subtitle either
// whole or gone, and an icon-only button still named by its tooltip.
const topbarWidths = [
  { width: 1200, subtitle: true, labels: true },
  { width: 1000, subtitle: true, labels: false },
  { width: 800, subtitle: false, labels: false },
];

test('top bar: at every width down to 800 px each control is reachable; the subtitle, then the labels give way', async () => {
  await withApp({}, async (page) => {
    for (const { width, subtitle, labels } of topbarWidths) {
      await page.setViewportSize({ width, height: 500 });
      const bar = await page.evaluate(() => {
        const logo = document.querySelector('.logo').getBoundingClientRect();
        const sub = document.querySelector('.logo-sub').getBoundingClientRect();
        const controls = [...document.querySelectorAll('#topbar button, #file-status')];
        return {
          cut: controls.filter((el) => {
            const box = el.getBoundingClientRect();
            return box.left < 0 || box.right > innerWidth || el.scrollWidth > el.clientWidth + 1 && el.id !== 'file-status';
          }).map((el) => el.id),
          // Whole inside the logo's box, or wholly outside it (the box clips), never cut.
          subtitle: sub.top >= logo.top && sub.bottom <= logo.bottom && sub.right <= logo.right
            || (sub.top >= logo.bottom || sub.width === 0 ? false : 'cut'),
          labels: getComputedStyle(document.querySelector('#open-file-btn .top-label')).display !== 'none',
          unnamed: controls.filter((el) => el.tagName === 'BUTTON' && !el.title && el.innerText.trim().length < 2).map((el) => el.id),
        };
      });
      assert.deepEqual(bar, { cut: [], subtitle, labels, unnamed: [] }, `${width} px`);
    }
  });
});

test('save button: flashes "saved ✓" and returns to "save"', async () => {
  await withApp({}, async (page) => {
    await page.click('#save-btn');
    assert.equal(await page.textContent('#save-btn'), 'saved ✓');
    await page.waitForFunction(() => document.querySelector('#save-btn').textContent === 'save', null, { timeout: 5000 });
  });
});

test('logo: the dot pulses only while the window has the focus and is shown, and never for less motion', async () => {
  await withApp({}, async (page) => {
    const pulse = () => page.$eval('.logo-dot', (dot) => getComputedStyle(dot).animationName);
    // The window's focus and visibility as the engine would report them, then announced.
    const windowIs = (focused, visibility) => page.evaluate(([hasFocus, state]) => {
      document.hasFocus = () => hasFocus;
      Object.defineProperty(document, 'visibilityState', { value: state, configurable: true });
      window.dispatchEvent(new Event(hasFocus ? 'focus' : 'blur'));
      document.dispatchEvent(new Event('visibilitychange'));
    }, [focused, visibility]);
    assert.equal(await pulse(), 'pulse-dot', 'a focused, shown window at start');
    const cases = [
      [false, 'visible', 'none'],
      [true, 'visible', 'pulse-dot'],
      [true, 'hidden', 'none'],
      [false, 'hidden', 'none'],
      [true, 'visible', 'pulse-dot'],
    ];
    for (const [focused, visibility, expected] of cases) {
      await windowIs(focused, visibility);
      assert.equal(await pulse(), expected, `focused ${focused}, ${visibility}`);
    }
    await page.emulateMedia({ reducedMotion: 'reduce' });
    assert.equal(await pulse(), 'none', 'less motion asked for');
  });
});
