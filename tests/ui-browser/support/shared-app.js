// One harness and one app shared by all the tests of a file: opened before the first test,
// closed after the last, and the file fails when the page logged errors meanwhile. setUp(app)
// runs in the same hook once the app is open (the test runner may start a file's other
// top-level hooks alongside this one). The members are there once the tests run: `harness`
// (for a file that opens more apps), `app` and its `page`.
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness, openApp } from '../../../support/page/app.js';

export function shareOneApp(host = {}, options = {}, setUp = async () => {}) {
  const shared = { harness: null, app: null, page: null };
  before(async () => {
    shared.harness = await startHarness();
    shared.app = await openApp(shared.harness, host, options);
    shared.page = shared.app.page;
    await setUp(shared.app);
  });
  after(async () => {
    assert.deepEqual(shared.app?.errors ?? [], []);
    await shared.app?.context.close();
    await shared.harness?.close();
  });
  return shared;
}
