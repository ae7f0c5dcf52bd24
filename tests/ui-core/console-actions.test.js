import { test, mock } from 'node:test';
import assert from 'node:assert/strict';
import { fake, resetPage, workspaceOf } from './support/page.js';
import { store, onChange } from '../../ui/js/store.js';
import { writeLog, clearConsole } from '../../ui/js/actions/console.js';
import { CONSOLE_MAX } from '../../ui/js/core/log-entry.js';

const appends = () => fake.calls.filter((call) => call.name === 'append_log').map((call) => call.args);

function consoleAnnouncements() {
  const seen = [];
  const stop = onChange('console', (detail) => seen.push(detail));
  return { seen, stop };
}

test('an entry is kept, announced, and appended to the file of its UTC date as its compact line', async () => {
  resetPage({ workspace: workspaceOf() });
  const { seen, stop } = consoleAnnouncements();
  const entry = await writeLog({ level: 'warn', request: { name: 'n', method: 'GET' }, vars: [] });
  stop();
  assert.match(entry.ts, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  assert.deepEqual(store.consoleLogs, [entry]);
  assert.deepEqual(seen, [{ added: entry, dropped: 0 }]);
  assert.deepEqual(appends(), [{ date: entry.ts.slice(0, 10), line: `{"ts":"${entry.ts}","level":"warn","request":{"name":"n","method":"GET"},"vars":[]}` }]);
});

test('the entry beyond the cap drops the oldest, and the announcement says so', async () => {
  resetPage({ workspace: workspaceOf() });
  for (let n = 1; n <= CONSOLE_MAX; n += 1) await writeLog({ level: 'info', n });
  const { seen, stop } = consoleAnnouncements();
  await writeLog({ level: 'info', n: CONSOLE_MAX + 1 });
  stop();
  assert.equal(store.consoleLogs.length, CONSOLE_MAX);
  assert.deepEqual([store.consoleLogs[0].n, store.consoleLogs.at(-1).n], [2, CONSOLE_MAX + 1]);
  assert.equal(seen[0].dropped, 1);
  assert.equal(appends().length, CONSOLE_MAX + 1, 'the file keeps every line');
});

test('a failed append is reported to the developer console only; the entry stays', async (t) => {
  resetPage({ workspace: workspaceOf(), host: { appendLogError: 'Cannot create logs dir: Permission denied (os error 13)' } });
  const logged = t.mock.method(console, 'error', () => {});
  const entry = await writeLog({ level: 'error' });
  assert.deepEqual(store.consoleLogs, [entry]);
  assert.deepEqual(logged.mock.calls.map((call) => call.arguments),
    [['Log write failed:', 'Cannot create logs dir: Permission denied (os error 13)']]);
});

test('entries written in quick succession are appended in order, each call waiting for its own append', async () => {
  resetPage({ workspace: workspaceOf(), host: { holdAppends: true } });
  const settled = [];
  const writes = [1, 2, 3].map((n) => writeLog({ level: 'info', n }).then(() => settled.push(n)));
  await new Promise((done) => setImmediate(done));
  assert.deepEqual(appends().map(({ line }) => JSON.parse(line).n), [1, 2, 3]);
  assert.deepEqual(store.consoleLogs.map(({ n }) => n), [1, 2, 3], 'kept before the host answers');
  assert.deepEqual(settled, [], 'nobody returns before the host answers');
  fake.releaseAppends();
  await Promise.all(writes);
  assert.deepEqual(settled, [1, 2, 3]);
});

test('clearing empties the kept entries, announces it, and writes nothing', async () => {
  resetPage({ workspace: workspaceOf() });
  await writeLog({ level: 'error' });
  const before = appends().length;
  const { seen, stop } = consoleAnnouncements();
  clearConsole();
  stop();
  assert.deepEqual(store.consoleLogs, []);
  assert.deepEqual(seen, [{ cleared: true }]);
  assert.equal(appends().length, before);
});

test('the moment is taken when writeLog is called', async () => {
  resetPage({ workspace: workspaceOf() });
  mock.timers.enable({ apis: ['Date'], now: Date.UTC(2025, 11, 31, 23, 59, 59, 999) });
  try {
    const entry = await writeLog({ level: 'info' });
    assert.equal(entry.ts, '2025-12-31T23:59:59.999Z');
    assert.equal(appends()[0].date, '2025-12-31');
  } finally {
    mock.timers.reset();
  }
});
