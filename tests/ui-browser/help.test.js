import { test } from 'node:test';
import assert from 'node:assert/strict';
import { eventually } from '../../support/page/app.js';
import { shareOneApp } from './support/shared-app.js';

let page;
shareOneApp({}, {}, (app) => {
  page = app.page;
});

const state = () => page.evaluate(() => document.querySelector('#help-modal').className.split(' ').filter(Boolean).sort().join(' '));

async function openHelp() {
  await page.click('#help-btn');
  await eventually(async () => assert.equal(await state(), 'open visible'));
}

async function closed() {
  await eventually(async () => assert.equal(await state(), ''));
}

test('help: sections in order, rows with their emphasis, the tip and the footer', async () => {
  await openHelp();
  const help = await page.evaluate(() => ({
    sections: [...document.querySelectorAll('.help-section-title')].map((title) => title.textContent),
    rows: document.querySelectorAll('.help-row').length,
    menuRow: [...document.querySelectorAll('.help-row')][6].querySelector('.help-text').textContent,
    baseUrlRow: [...document.querySelectorAll('.help-text')].find((text) => text.textContent.startsWith('Base URL')).textContent,
    bold: [...document.querySelectorAll('.help-row')][0].querySelector('b').textContent,
    keys: [...document.querySelectorAll('.help-text .kbd')].map((key) => key.textContent),
    tip: document.querySelector('.help-tip').textContent,
    footer: document.querySelector('#help-footer').textContent.trim(),
  }));
  assert.deepEqual(help, {
    sections: ['Getting started', 'Collections & requests', 'Building a request', 'Auth — two-panel layout', 'Collection settings',
      'Environments & variables', 'Response & console', 'Checks & runs', 'Editing & cURL', 'Network & cookies', 'Themes', 'Logging'],
    rows: 41,
    menuRow: 'Click ⋯ on any collection header to access: Rename, Edit collection (base URL & auth), Add request, Run, and Delete collection.',
    // The badge stands on the collection's header line, after the name.
    baseUrlRow: 'Base URL — set a Base URL on a collection so that relative-path requests (e.g. /health) automatically prepend it. '
      + 'Supports {{variables}}. A badge appears beside the collection name in the sidebar.',
    bold: 'Open file',
    keys: ['Enter', 'Enter', 'Esc', 'Ctrl', 'F'],
    tip: '💡 Tip: This app is fully local — no account, no cloud, no telemetry. Your data lives only in the .json file you link. Back it up like any other project file, or keep it in a git repository to track changes over time.',
    footer: 'Press Esc or click outside to close',
  });
  await page.click('#help-close');
  await closed();
});

test('help: clicks inside keep it open; the backdrop and Escape close it; Escape does nothing when closed', async () => {
  await openHelp();
  for (const inside of ['#help-title', '.help-row', '#help-footer']) await page.click(inside);
  assert.equal(await state(), 'open visible');
  // A selection dragged from the text out onto the backdrop is no click on the backdrop.
  const row = await page.locator('.help-row').first().boundingBox();
  await page.mouse.move(row.x + 40, row.y + 8);
  await page.mouse.down();
  await page.mouse.move(4, 300, { steps: 3 });
  await page.mouse.up();
  assert.equal(await state(), 'open visible', 'a drag out of the box keeps it');
  // A press and release on the backdrop itself, with the state read in the same task.
  const closing = await page.evaluate(() => {
    const overlay = document.querySelector('#help-modal');
    overlay.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    overlay.dispatchEvent(new MouseEvent('mouseup', { bubbles: true }));
    overlay.click();
    return document.querySelector('#help-modal').className.split(' ').filter(Boolean).sort().join(' ');
  });
  assert.equal(closing, 'closing open', 'closing first');
  await closed();
  await openHelp();
  await page.keyboard.press('Escape');
  await closed();
  await page.keyboard.press('Escape');
  assert.equal(await state(), '');
});
