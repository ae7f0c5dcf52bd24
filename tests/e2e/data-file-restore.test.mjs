import assert from 'node:assert/strict';
import { test } from 'node:test';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { startDesktop } from '../../support/app/app.mjs';

const workspace = {
  collections: [{
    id: 'c1', name: 'Restored collection', baseUrl: '', open: true,
    colAuth: { type: 'none', token: '', user: '', pass: '', key: '', value: '' },
    requests: [],
  }],
  environments: [],
  activeEnv: null,
};

async function waitFor(check, what) {
  for (let attempt = 0; attempt < 100; attempt += 1) {
    if (await check()) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`timed out waiting for ${what}`);
}

test('a data file linked in local storage is restored at start', async () => {
  const desktop = await startDesktop();
  try {
    const path = join(desktop.home, 'projects', 'my-api.json');
    const first = await desktop.launch();
    await first.invoke('write_data', { path, content: JSON.stringify(workspace, null, 2) });
    await first.execute('localStorage.setItem("lapi_data_path", arguments[0]);', [path]);
    await first.quit();

    const before = await readFile(path, 'utf8');
    const second = await desktop.launch();
    try {
      await waitFor(async () => (await second.execute(
        'return document.querySelector("#file-status")?.textContent;')) === 'my-api.json', 'the file name');
      const sidebar = await second.execute('return document.body.innerText;');
      assert.match(sidebar, /Restored collection/);
      assert.equal(await readFile(path, 'utf8'), before, 'restoring alone writes nothing');
    } finally {
      await second.quit();
    }
  } finally {
    await desktop.stop();
  }
});
