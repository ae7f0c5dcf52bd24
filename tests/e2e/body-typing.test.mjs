import assert from 'node:assert/strict';
import { test } from 'node:test';
import { createServer } from 'node:http';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { eventually, openDataFile } from './support/eventually.mjs';
import { startDesktop } from '../../support/app/app.mjs';

// About the pace of a person typing.
const KEY_PAUSE_MS = 120;

// Typed as a person would: the editor closes brackets and quotes itself, and typing the closing
// one steps over it, so the text typed is the text meant. Letters beyond ASCII, a long number
// and an escape check that nothing on the way changes a byte.
const BODY = '{"name": "Zoë €", "id": 12345678901234567890, "tab": "a\\tb", "list": [1, {"x": null}]}';

function receivingServer() {
  const bodies = [];
  const server = createServer((request, response) => {
    const chunks = [];
    request.on('data', (chunk) => chunks.push(chunk));
    request.on('end', () => {
      bodies.push(Buffer.concat(chunks));
      response.writeHead(200, { 'content-type': 'text/plain' });
      response.end('ok');
    });
  });
  return { server, bodies };
}

test('a JSON body typed key by key into the code editor is in the data file and reaches the server byte for byte', async () => {
  const { server, bodies } = receivingServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const desktop = await startDesktop();
  const path = join(desktop.home, 'typed.json');
  await writeFile(path, JSON.stringify({
    collections: [{
      id: 'c', name: 'Shop', open: true, baseUrl: '',
      requests: [{
        id: 'r', name: 'Create', method: 'POST', url: `http://127.0.0.1:${server.address().port}/items`,
        params: [], headers: [], body: '', bodyType: 'json', formData: [], auth: { type: 'none' },
      }],
    }],
    environments: [],
    activeEnvId: null,
  }, null, 2));
  let app;
  try {
    app = await desktop.launch();
    await openDataFile(desktop, app, path);
    await app.execute('document.querySelector(\'.req-item[data-req="r"]\').click();');
    await app.session.click('#tabs-row .tab[data-tab="body"]');
    await eventually(() => app.execute('return document.querySelector("#body-editor") !== null;'), 'the code editor');
    await app.session.click('#body-editor');
    for (const key of BODY) {
      await app.session.type('#body-editor', key);
      await sleep(KEY_PAUSE_MS);
    }

    // Polled, not waited for: the write comes half a second after the last key on a quiet machine.
    const stored = async () => JSON.parse(await readFile(path, 'utf8')).collections[0].requests[0].body;
    await eventually(async () => (await stored()) === BODY, 'the typed body in the data file');
    assert.equal(await app.execute('return document.querySelectorAll(".cm-lintRange-error").length;'), 0, 'typed JSON has no fault');

    await app.session.click('#send-btn');
    await eventually(() => bodies.length === 1, 'the request at the server');
    assert.deepEqual(bodies[0], Buffer.from(BODY, 'utf8'));
  } finally {
    await app?.quit();
    await desktop.stop();
    server.close();
  }
});
