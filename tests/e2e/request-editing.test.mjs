import assert from 'node:assert/strict';
import { test } from 'node:test';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { eventually } from './support/eventually.mjs';
import { startDesktop } from '../../support/app/app.mjs';

const ENTER = '\uE007';

async function readWorkspace(path) {
  return JSON.parse(await readFile(path, 'utf8'));
}

test('a collection and a request made in the UI reach the data file', async () => {
  const desktop = await startDesktop();
  const path = join(desktop.home, 'work', 'orders.json');
  let app;
  try {
    app = await desktop.launch();
    const page = app.session;
    // The prompt focuses its field and selects its text a moment after it shows; typing before
    // that would be selected and replaced.
    const promptReady = () => eventually(() => app.execute(
      'return document.activeElement === document.querySelector("#dialog-input");'), 'the prompt ready for typing');
    await eventually(() => app.execute('return document.documentElement.dataset.ready === "true";'), 'start-up');

    await desktop.queueDialogAnswers([path]);
    await page.click('#new-file-btn');
    await eventually(() => readWorkspace(path), 'the new data file');

    await page.click('#new-col-btn');
    await promptReady();
    await page.type('#dialog-input', `Orders API${ENTER}`);
    await eventually(() => app.execute(
      'return [...document.querySelectorAll(".col-name")].some((el) => el.textContent === "Orders API");'),
    'the new collection in the sidebar');

    // The new collection's settings open by themselves; closed by ✕ once the box stands still.
    await eventually(() => app.execute(`const box = document.querySelector('.col-settings-overlay.visible .modal-box');
      return box !== null && box.getAnimations().length === 0;`), 'the collection settings');
    await page.click('.col-settings-overlay .modal-close');
    await eventually(() => app.execute('return document.querySelector(".col-settings-overlay") === null;'),
      'the collection settings closed');

    await app.execute(`
      const header = [...document.querySelectorAll('.col-header')]
        .find((el) => el.querySelector('.col-name').textContent === 'Orders API');
      header.querySelector('.col-dots-btn').click();`);
    await eventually(() => app.execute(
      'return [...document.querySelectorAll(".col-menu-item")].some((el) => el.textContent.includes("Add request"));'),
    'the collection menu');
    await app.execute(`[...document.querySelectorAll('.col-menu-item')]
      .find((el) => el.textContent.includes('Add request')).click();`);
    await promptReady();
    await page.type('#dialog-input', `List orders${ENTER}`);
    await eventually(() => app.execute('return document.querySelector("#req-name-input").value === "List orders";'),
      'the new request open in a tab');

    await page.type('#url-input', 'https://api.example.com/orders?page=2&sort=desc');
    await page.click('.tab[data-tab="headers"]');
    await page.click('#save-btn');

    const saved = await eventually(async () => {
      const workspace = await readWorkspace(path);
      const collection = workspace.collections.find((col) => col.name === 'Orders API');
      const request = collection?.requests.find((req) => req.name === 'List orders');
      return request?.url === 'https://api.example.com/orders?page=2&sort=desc' ? request : null;
    }, 'the edited request in the data file');
    assert.deepEqual(saved.params.map(({ k, v }) => [k, v]), [['page', '2'], ['sort', 'desc']]);
  } finally {
    await app?.quit();
    await desktop.stop();
  }
});
