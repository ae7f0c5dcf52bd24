import assert from 'node:assert/strict';
import { test } from 'node:test';
import { createServer } from 'node:net';
import { readFile } from 'node:fs/promises';
import { startDesktop } from '../../support/app/app.mjs';

async function exitStatus(file) {
  for (let attempt = 0; attempt < 200; attempt += 1) {
    const text = await readFile(file, 'utf8').catch(() => '');
    if (text.trim()) return Number(text.trim());
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error('the app did not exit after its window was closed');
}

test('closing the window with a request in flight ends the app cleanly', async () => {
  // Accepts connections and never answers, so the request stays in flight.
  const sockets = [];
  const silent = createServer((socket) => sockets.push(socket));
  await new Promise((resolve) => silent.listen(0, '127.0.0.1', resolve));
  const desktop = await startDesktop();
  try {
    const app = await desktop.launchRecordingExit();
    await app.execute(`window.__KORVANE__.core.invoke('send_request', { opts: {
      method: 'GET', url: arguments[0], headers: {} } }); return null;`,
    [`http://127.0.0.1:${silent.address().port}/never`]);
    for (let attempt = 0; attempt < 50 && sockets.length === 0; attempt += 1) {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    assert.equal(sockets.length, 1, 'the request reached the server');
    await app.session.command('DELETE', '/window').catch(() => {});
    assert.equal(await exitStatus(app.exitFile), 0);
    await app.quit();
  } finally {
    for (const socket of sockets) socket.destroy();
    silent.close();
    await desktop.stop();
  }
});
