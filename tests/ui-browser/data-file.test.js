import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startHarness, openApp, hostCalls, fakeFile, eventually, visibleToasts, callInPage,
} from '../../support/page/app.js';
import { dataFileText, readDataFileText } from '../../ui/js/core/datafile.js';
import { seedWorkspace } from '../../ui/js/core/model.js';

let harness;
before(async () => { harness = await startHarness(); });
after(async () => { await harness?.close(); });

const STORED = '/home/ana/api/work.json';
const linked = (extra = {}) => ({ storage: { lapi_data_path: STORED }, ...extra });

const workFile = JSON.stringify({
  collections: [
    { id: 'w1', name: 'Billing <API>', open: true, requests: [{ id: 'q1', name: 'Invoices', method: 'GET', url: '/invoices', headers: [] }] },
    { id: 'w2', name: 'Empty', open: false, requests: [] },
  ],
  environments: [],
  activeEnvId: null,
}, null, 2);

async function startState(page) {
  return page.evaluate(() => ({
    fileStatus: document.querySelector('#file-status').textContent,
    banner: document.querySelector('#file-banner').classList.contains('show'),
    collections: [...document.querySelectorAll('#collections-list .col-name')].map((el) => el.textContent),
    tabs: [...document.querySelectorAll('#req-tab-bar .req-tab-name')].map((el) => el.textContent),
    emptyState: getComputedStyle(document.querySelector('#empty-state')).display !== 'none',
    requestArea: getComputedStyle(document.querySelector('#request-area')).display !== 'none',
    storedPath: localStorage.getItem('lapi_data_path'),
  }));
}

async function dialogShown(page) {
  return page.evaluate(() => {
    const overlay = document.querySelector('#dialog-overlay');
    return getComputedStyle(overlay).display === 'none' ? null : {
      title: document.querySelector('#dialog-title').textContent,
      msg: document.querySelector('#dialog-msg').textContent,
    };
  });
}

const seedView = {
  fileStatus: 'no file linked', banner: true, collections: ['Example API'], tabs: ['List users'],
  emptyState: false, requestArea: true,
};

// Start-up variants: what is stored and on disk, what the page shows, what stays stored.
const startCases = [
  {
    name: 'first start shows the seed with its first request open',
    host: {},
    view: { ...seedView, storedPath: null },
    calls: [],
  },
  {
    name: 'a stored file that exists is restored, with no tab open',
    host: linked({ files: { [STORED]: workFile } }),
    view: { fileStatus: 'work.json', banner: false, collections: ['Billing <API>', 'Empty'], tabs: [], emptyState: true, requestArea: false, storedPath: STORED },
    calls: ['file_exists', 'read_data'],
  },
  {
    name: 'a stored file that is gone is forgotten',
    host: linked(),
    view: { ...seedView, storedPath: null },
    calls: ['file_exists'],
  },
  {
    name: 'a failing existence check leaves the seed and the stored path',
    host: linked({ existsError: 'bridge down' }),
    view: { ...seedView, storedPath: STORED },
    calls: ['file_exists'],
  },
];

for (const { name, host, view, calls } of startCases) {
  test(`start-up: ${name}`, async () => {
    const { page, context, errors } = await openApp(harness, host);
    try {
      assert.deepEqual(await startState(page), view);
      assert.deepEqual((await hostCalls(page)).map((call) => call.name), calls);
      assert.equal(await dialogShown(page), null);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
}

const unreadableCases = [
  { name: 'bytes that are not UTF-8', host: linked({ readErrors: { [STORED]: 'stream did not contain valid UTF-8' } }), msg: /^stream did not contain valid UTF-8$/ },
  { name: 'text that is not JSON', host: linked({ files: { [STORED]: '{"collections": [' } }), msg: /JSON/ },
  { name: 'JSON that is no workspace', host: linked({ files: { [STORED]: '[]' } }), msg: /^Not a workspace file: the file holds a list, not a workspace object\.$/ },
  {
    name: 'a request whose header row is null',
    host: linked({ files: { [STORED]: '{"collections":[{"id":"c","name":"C","requests":[{"id":"r","name":"R","headers":[null]}]}]}' } }),
    msg: /^Not a workspace file: item 1 of "headers" of request 1 of collection 1 is null, not an object\.$/,
  },
];

for (const { name, host, msg } of unreadableCases) {
  test(`start-up: a stored file of ${name} shows "Could not read file" and is never written`, async () => {
    const { page, context } = await openApp(harness, host);
    try {
      const shown = await eventually(async () => {
        const dialog = await dialogShown(page);
        assert.ok(dialog);
        return dialog;
      });
      assert.equal(shown.title, 'Could not read file');
      assert.match(shown.msg, msg);
      assert.deepEqual(await startState(page), { ...seedView, storedPath: STORED });

      await page.click('#dialog-confirm');
      await page.click('#save-btn');
      await page.waitForTimeout(800);
      assert.deepEqual(await hostCalls(page, 'write_data'), []);
    } finally {
      await context.close();
    }
  });
}

test('start-up: a save while the stored file is still being read writes nothing to it', async () => {
  const { page, context } = await openApp(harness, linked({ pendingReads: [STORED] }), { waitReady: false });
  try {
    await eventually(async () => assert.deepEqual((await hostCalls(page)).map((c) => c.name), ['file_exists', 'read_data']));
    await page.click('#save-btn');
    await page.waitForTimeout(800);
    assert.deepEqual(await hostCalls(page, 'write_data'), []);
  } finally {
    await context.close();
  }
});

test('debounce: ten changes within 400 ms give one write 500 ms after the last, and one "Saved"', async () => {
  const { page, context } = await openApp(harness, linked({ files: { [STORED]: workFile } }), { clock: true });
  try {
    for (let change = 0; change < 10; change += 1) {
      if (change > 0) await page.clock.runFor(44);
      await page.click('#save-btn');
    }
    await page.clock.runFor(499);
    assert.equal((await hostCalls(page, 'write_data')).length, 0);
    await page.clock.runFor(1);
    const writes = await eventually(async () => {
      const found = await hostCalls(page, 'write_data');
      assert.equal(found.length, 1);
      return found;
    });
    assert.equal(writes[0].args.path, STORED);
    assert.equal(writes[0].args.content, dataFileText(readDataFileText(workFile)));
    await page.clock.runFor(50);
    assert.deepEqual((await visibleToasts(page)).map((t) => t.text), ['Saved']);
    await page.clock.runFor(2000);
    assert.equal((await hostCalls(page, 'write_data')).length, 1);
    assert.deepEqual(await visibleToasts(page), []);
  } finally {
    await context.close();
  }
});

test('a change while no file is linked writes nothing and shows no toast', async () => {
  const { page, context } = await openApp(harness, {}, { clock: true });
  try {
    await page.click('#save-btn');
    await page.clock.runFor(1000);
    assert.deepEqual(await hostCalls(page, 'write_data'), []);
    assert.deepEqual(await visibleToasts(page), []);
  } finally {
    await context.close();
  }
});

// Open: what the dialog answers, and what the page ends up linked to.
const openCases = [
  { name: 'a chosen path is loaded and linked', answer: STORED, status: 'work.json', collections: ['Billing <API>', 'Empty'] },
  { name: 'a list answer takes its first path', answer: [STORED, '/other.json'], status: 'work.json', collections: ['Billing <API>', 'Empty'] },
  { name: 'cancel changes nothing', answer: null, status: 'no file linked', collections: ['Example API'] },
  { name: 'a path with backslashes shows only its last part', answer: 'C:\\Users\\ana\\win.json', status: 'win.json', collections: ['Billing <API>', 'Empty'] },
];

for (const { name, answer, status, collections } of openCases) {
  test(`open file: ${name}`, async () => {
    const files = { [STORED]: workFile, 'C:\\Users\\ana\\win.json': workFile };
    const { page, context } = await openApp(harness, { files, openAnswer: answer });
    try {
      await page.click('#open-file-btn');
      await eventually(async () => assert.equal(await page.textContent('#file-status'), status));
      assert.deepEqual((await startState(page)).collections, collections);
      const [open] = await hostCalls(page, 'open');
      assert.deepEqual(open.args, { filters: [{ name: 'JSON', extensions: ['json'] }], multiple: false });
    } finally {
      await context.close();
    }
  });
}

test('open file: an unreadable file keeps the previous workspace, link and stored path', async () => {
  const files = { [STORED]: workFile };
  const { page, context } = await openApp(harness, linked({ files, openAnswer: '/bad.json', readErrors: { '/bad.json': 'Permission denied (os error 13)' } }));
  try {
    await page.click('#open-file-btn');
    const shown = await eventually(async () => {
      const dialog = await dialogShown(page);
      assert.ok(dialog);
      return dialog;
    });
    assert.deepEqual(shown, { title: 'Could not read file', msg: 'Permission denied (os error 13)' });
    const view = await startState(page);
    assert.equal(view.fileStatus, 'work.json');
    assert.equal(view.storedPath, STORED);
    assert.deepEqual(view.collections, ['Billing <API>', 'Empty']);
  } finally {
    await context.close();
  }
});

test('new file: the seed replaces the workspace and is written at once, byte for byte', async () => {
  const { page, context } = await openApp(harness, linked({ files: { [STORED]: workFile }, saveAnswer: '/home/ana/fresh.json' }));
  try {
    await page.click('#new-file-btn');
    const [write] = await eventually(async () => {
      const writes = await hostCalls(page, 'write_data');
      assert.equal(writes.length, 1);
      return writes;
    });
    assert.deepEqual(write.args, { path: '/home/ana/fresh.json', content: dataFileText(seedWorkspace()) });
    const [save] = await hostCalls(page, 'save');
    assert.deepEqual(save.args, { defaultPath: 'korvane-data.json', filters: [{ name: 'JSON', extensions: ['json'] }] });
    const view = await startState(page);
    assert.equal(view.fileStatus, 'fresh.json');
    assert.equal(view.storedPath, '/home/ana/fresh.json');
    assert.deepEqual(view.collections, ['Example API']);
    assert.deepEqual((await visibleToasts(page)).map((t) => t.text), ['Saved']);
  } finally {
    await context.close();
  }
});

const fileStatusOf = (page) => page.$eval('#file-status', (el) => ({
  text: el.textContent, failed: el.classList.contains('save-failed'), title: el.title, colour: getComputedStyle(el).color,
}));

test('a failed write says so in a toast and the file status until a write succeeds', async () => {
  const { page, context } = await openApp(harness, linked({ files: { [STORED]: workFile }, writeErrors: { [STORED]: 'Read-only file system (os error 30)' } }));
  const messages = [];
  page.on('console', (message) => messages.push(message.text()));
  try {
    const calm = await fileStatusOf(page);
    await page.click('#save-btn');
    await eventually(async () => assert.deepEqual((await visibleToasts(page)).map((t) => [t.text, t.classes]),
      [['Could not save work.json: Read-only file system (os error 30)', 'toast toast-error']]));
    assert.ok(messages.some((text) => text.startsWith('Save failed:') && text.includes('os error 30')));
    const failed = await fileStatusOf(page);
    assert.deepEqual({ ...failed, colour: undefined }, {
      text: '⚠ Not saved: work.json', failed: true, title: 'The last save failed: Read-only file system (os error 30)', colour: undefined,
    });
    assert.notEqual(failed.colour, calm.colour);

    await page.evaluate(() => { window.__fake.config.writeErrors = {}; });
    await callInPage(page, '/js/actions/datafile.js', 'writeFile');
    await eventually(async () => assert.deepEqual(await fileStatusOf(page), calm));
  } finally {
    await context.close();
  }
});

test('a failed dialog goes to the developer console only', async () => {
  const { page, context } = await openApp(harness, linked({ files: { [STORED]: workFile } }));
  const messages = [];
  page.on('console', (message) => messages.push(message.text()));
  try {

    await page.evaluate(() => { window.__fake.config.dialogError = 'portal gone'; });
    await page.click('#open-file-btn');
    await page.click('#new-file-btn');
    await eventually(() => {
      assert.ok(messages.some((text) => text.startsWith('Open file error:')));
      assert.ok(messages.some((text) => text.startsWith('New file error:')));
    });
    assert.equal(await dialogShown(page), null);
  } finally {
    await context.close();
  }
});

test('export: a download named korvane-data.json holding the data file text, linked or not', async () => {
  const { page, context } = await openApp(harness, {});
  try {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#export-data-btn')]);
    assert.equal(download.suggestedFilename(), 'korvane-data.json');
    const stream = await download.createReadStream();
    const chunks = [];
    for await (const chunk of stream) chunks.push(chunk);
    assert.equal(Buffer.concat(chunks).toString('utf8'), dataFileText(seedWorkspace()));
    assert.deepEqual((await visibleToasts(page)).map((t) => [t.text, t.classes]), [['Data exported successfully', 'toast toast-success']]);
    assert.equal(await page.textContent('#file-status'), 'no file linked');
  } finally {
    await context.close();
  }
});
