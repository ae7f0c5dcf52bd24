// One Chromium per test file; each test opens the app in a fresh context (own local storage,
// own fake host) so tests cannot leak state into each other.
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { startStaticServer, REPO_ROOT } from './static-server.js';
import { installFakeHost } from './fake-host.js';

export const SCREENSHOT_DIR = join(REPO_ROOT, 'build', 'screenshots');
export const VIEWPORT = { width: 1200, height: 760 };

const CHROMIUM_ARGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

export async function startHarness() {
  const server = await startStaticServer();
  // Playwright gives every launch a fresh, empty profile of its own.
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH || '/usr/bin/chromium',
    args: CHROMIUM_ARGS,
  });
  return {
    server,
    browser,
    async close() {
      await browser.close();
      await server.close();
    },
  };
}

// Opens the page with the fake host configured by `host` (see fake-host.js) and waits until
// start-up has finished (unless `waitReady` is false, for a restore that never answers). With `clock`, timers are paused once the page is ready, and time moves
// only through page.clock.runFor. `contextOptions` adds Playwright context options (permissions,
// timezoneId, ...) to the defaults.
export async function openApp(harness, host = {}, { clock = false, waitReady = true, contextOptions = {} } = {}) {
  const context = await harness.browser.newContext({ viewport: VIEWPORT, acceptDownloads: true, ...contextOptions });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error));
  await page.addInitScript(installFakeHost, host);
  if (clock) await page.clock.install();
  await page.goto(`${harness.server.origin}/index.html`);
  if (waitReady) await page.waitForSelector('html[data-ready="true"]', { state: 'attached' });
  if (clock) await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
  return { page, context, errors };
}

export function hostCalls(page, name) {
  return page.evaluate((wanted) => window.__fake.calls.filter((call) => !wanted || call.name === wanted), name);
}

export function fakeFile(page, path) {
  return page.evaluate((wanted) => window.__fake.files.get(wanted) ?? null, path);
}

// Imports one of the page's own modules and calls an export with the given arguments; the
// result is kept in window.__results[key] for a later read (dialog promises outlive the call).
export function callInPage(page, modulePath, exportName, args = [], key = exportName) {
  return page.evaluate(async ({ modulePath, exportName, args, key }) => {
    const module = await import(modulePath);
    window.__results ??= {};
    window.__results[key] = { settled: false };
    Promise.resolve(module[exportName](...args)).then((value) => {
      window.__results[key] = { settled: true, value };
    });
  }, { modulePath, exportName, args, key });
}

export function resultOf(page, key) {
  return page.evaluate((wanted) => window.__results?.[wanted], key);
}

export async function saveScreenshot(page, name) {
  await mkdir(SCREENSHOT_DIR, { recursive: true });
  await page.screenshot({ path: join(SCREENSHOT_DIR, `${name}.png`) });
}

// Polls a node-side check until it passes; for page work that ends in a host call or a timer.
export async function eventually(check, { timeout = 5000, interval = 25 } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    try {
      return await check();
    } catch (error) {
      if (Date.now() > deadline) throw error;
      await new Promise((done) => setTimeout(done, interval));
    }
  }
}

export function visibleToasts(page) {
  return page.$$eval('#toast-container .toast', (toasts) => toasts.map((toast) => ({
    text: toast.querySelector('.toast-msg').textContent,
    icon: toast.querySelector('.toast-icon').textContent,
    classes: toast.className,
    dismissing: toast.classList.contains('dismissing'),
  })));
}
