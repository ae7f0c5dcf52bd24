import { test, mock } from 'node:test';
import assert from 'node:assert/strict';
import { fake, resetPage, request, workspaceOf, collection } from './support/page.js';
import { store, onChange } from '../../ui/js/store.js';
import { seedWorkspace } from '../../ui/js/core/model.js';
import { dataFileText } from '../../ui/js/core/datafile.js';
import {
  loadFromPath, restoreFileHandle, openFile, newFile, writeFile, replaceWorkspace,
} from '../../ui/js/actions/datafile.js';
import { startAutosave } from '../../ui/js/actions/autosave.js';
import { loadRequest } from '../../ui/js/actions/tabs.js';
import { typeName } from '../../ui/js/actions/draft.js';
import { toggleCollection, renameCollection, removeRequest, removeCollection } from '../../ui/js/actions/collections.js';
import { removeEnvironment } from '../../ui/js/actions/environments.js';

const PATH = '/home/ana/work.json';
const OTHER = '/home/ana/other.json';

function fileAnnouncements() {
  const seen = [];
  onChange('file', (detail) => seen.push(detail));
  return seen;
}

const writes = () => fake.calls.filter((call) => call.name === 'write_data');

test('a file read from disk replaces the workspace, is linked and stored, and reopens the active request afresh', async () => {
  const onDisk = workspaceOf(collection('c1', [request('r1', 'From disk'), request('x', 'Other')]));
  resetPage({ workspace: seedWorkspace(), host: { files: { [PATH]: dataFileText(onDisk) } } });
  loadRequest('r2');
  loadRequest('r1');
  typeName('Unsaved edit of the seed');
  assert.equal(await loadFromPath(PATH), true);
  assert.equal(store.state.collections[0].requests[0].name, 'From disk');
  assert.deepEqual({ path: store.dataFilePath, stored: localStorage.getItem('lapi_data_path') }, { path: PATH, stored: PATH });
  assert.deepEqual(store.tabs.map((tab) => tab.reqId), ['r1'], 'old tabs dropped, the active request reopened');
  assert.equal(store.current.name, 'From disk', 'no working copy of the old workspace survives');
  assert.deepEqual(writes(), [], 'loading writes nothing');
});

test('a file that cannot be read or parsed is announced and changes nothing', async () => {
  const cases = [
    { host: { readErrors: { [PATH]: 'Permission denied (os error 13)' } }, message: 'Permission denied (os error 13)' },
    { host: { files: { [PATH]: '{ not json' } }, message: /JSON/ },
    { host: { files: { [PATH]: '{"collections":{}}' } }, message: /^Not a workspace file: "collections" is an object, not a list\.$/ },
    { host: { files: { [PATH]: `{"collections":[],"deep":${'['.repeat(8000)}${']'.repeat(8000)}}` } }, message: /^The file nests values 8001 levels deep;/ },
  ];
  for (const { host, message } of cases) {
    const workspace = seedWorkspace();
    resetPage({ workspace, host });
    store.dataFilePath = OTHER;
    const seen = fileAnnouncements();
    assert.equal(await loadFromPath(PATH), false);
    assert.match(seen[0].failure, message instanceof RegExp ? message : new RegExp(message.replace(/[()]/g, '\\$&')));
    assert.equal(store.state, workspace);
    assert.deepEqual({ path: store.dataFilePath, stored: localStorage.getItem('lapi_data_path') }, { path: OTHER, stored: null });
    assert.deepEqual(writes(), []);
  }
});

test('records that shared an id in the file are acted on one at a time, and the write keeps the others', async () => {
  const onDisk = {
    ...workspaceOf(
      collection('c', [request('r', 'Kept'), request('r', 'Removed'), request('r', 'Also kept')]),
      collection('c', [request('x', 'Other')]),
    ),
    environments: [{ id: 'e', name: 'Active', vars: [] }, { id: 'e', name: 'Removed', vars: [] }],
    activeEnvId: 'e',
  };
  resetPage({ workspace: seedWorkspace(), host: { files: { [PATH]: dataFileText(onDisk) } } });
  await loadFromPath(PATH);
  const [first, second] = store.state.collections;
  removeRequest(first.id, first.requests[1].id);
  removeCollection(second.id);
  removeEnvironment(store.state.environments[1].id);
  await writeFile();
  const written = JSON.parse(fake.files.get(PATH));
  assert.deepEqual(written.collections.map((col) => col.requests.map((req) => req.name)), [['Kept', 'Also kept']]);
  assert.deepEqual(written.environments.map((env) => env.name), ['Active']);
  assert.equal(written.activeEnvId, 'e');
});

test('restore at start: a missing stored file is forgotten; a failing check keeps everything', async () => {
  resetPage({ workspace: seedWorkspace() });
  localStorage.setItem('lapi_data_path', PATH);
  store.storedDataPath = PATH;
  await restoreFileHandle();
  assert.deepEqual({ linked: store.dataFilePath, stored: localStorage.getItem('lapi_data_path') }, { linked: null, stored: null });

  resetPage({ workspace: seedWorkspace(), host: { existsError: 'bridge gone' } });
  localStorage.setItem('lapi_data_path', PATH);
  store.storedDataPath = PATH;
  await restoreFileHandle();
  assert.deepEqual({ linked: store.dataFilePath, stored: localStorage.getItem('lapi_data_path') }, { linked: null, stored: PATH });
  fake.config.existsError = undefined;
});

test('Open takes the first path of a list; a cancelled dialog changes nothing', async () => {
  const onDisk = workspaceOf(collection('c9', [request('r9', 'Nine')]));
  resetPage({ workspace: seedWorkspace(), host: { files: { [PATH]: dataFileText(onDisk) }, openAnswer: [PATH, OTHER] } });
  await openFile();
  assert.equal(store.dataFilePath, PATH);
  fake.config.openAnswer = null;
  await openFile();
  assert.equal(store.state.collections[0].id, 'c9');
});

test('New file links the chosen path and writes the seed workspace to it at once', async () => {
  resetPage({ workspace: workspaceOf(collection('old', [])), host: { saveAnswer: PATH } });
  const seen = fileAnnouncements();
  await newFile();
  assert.equal(store.dataFilePath, PATH);
  assert.equal(fake.files.get(PATH), dataFileText(seedWorkspace()));
  assert.deepEqual(seen.at(-1), { saved: true });
});

// A workspace the writer cannot write: lists nested far deeper than any file may be read.
function unwritableWorkspace() {
  let deep = [];
  for (let level = 0; level < 100_000; level += 1) deep = [deep];
  return { ...workspaceOf(), deep };
}

test('a write without a linked file does nothing; every failed write is announced with its reason, until one succeeds', async () => {
  resetPage({ workspace: seedWorkspace(), host: { writeErrors: { [PATH]: 'No space left on device (os error 28)' } } });
  const seen = fileAnnouncements();
  await writeFile();
  assert.deepEqual(fake.calls, []);
  store.dataFilePath = PATH;
  await writeFile();
  await writeFile();
  assert.equal(writes().length, 2);
  const full = { saveFailure: 'No space left on device (os error 28)', path: PATH };
  assert.deepEqual(seen, [full, full]);
  assert.equal(store.saveFailure, full.saveFailure);

  fake.config.writeErrors = {};
  store.state = unwritableWorkspace();
  await writeFile();
  assert.equal(writes().length, 2, 'nothing reaches the host when the text cannot be made');
  assert.match(seen.at(-1).saveFailure, /call stack/);

  store.state = seedWorkspace();
  await writeFile();
  assert.deepEqual(seen.at(-1), { saved: true });
  assert.equal(store.saveFailure, null);

  fake.config.writeErrors = { [PATH]: full.saveFailure };
  await writeFile();
  assert.equal(store.saveFailure, full.saveFailure);
  fake.files.set(OTHER, dataFileText(seedWorkspace()));
  await loadFromPath(OTHER);
  assert.equal(store.saveFailure, null, 'linking another file forgets the failure');
});

test('a failed write of a file no longer linked is announced without marking the one linked now', async () => {
  resetPage({ workspace: seedWorkspace(), host: { writeErrors: { [PATH]: 'Read-only file system (os error 30)' } } });
  store.dataFilePath = PATH;
  const seen = fileAnnouncements();
  const writing = writeFile();
  store.dataFilePath = OTHER;
  await writing;
  assert.deepEqual(seen, [{ saveFailure: 'Read-only file system (os error 30)', path: PATH }]);
  assert.equal(store.saveFailure, null);
});

test('the debounced write: ten persisted changes in 400 ms give one write 500 ms after the last; folding gives none', async () => {
  mock.timers.enable({ apis: ['setTimeout'] });
  const stop = startAutosave();
  try {
    resetPage({ workspace: workspaceOf(collection('c', [])) });
    store.dataFilePath = PATH;
    for (let change = 0; change < 10; change += 1) {
      renameCollection('c', `Name ${change}`);
      mock.timers.tick(40);
    }
    mock.timers.tick(459);
    assert.equal(writes().length, 0, 'not before 500 ms after the last change');
    mock.timers.tick(1);
    await Promise.resolve();
    assert.equal(writes().length, 1);
    assert.match(writes()[0].args.content, /"Name 9"/);
    toggleCollection('c');
    replaceWorkspace(seedWorkspace());
    mock.timers.tick(1000);
    assert.equal(writes().length, 1, 'folding and replacing the workspace ask for no write');
  } finally {
    stop();
    mock.timers.reset();
  }
});

test('a change still waiting for its write goes to its own file before another is opened or created', async () => {
  mock.timers.enable({ apis: ['setTimeout'] });
  const stop = startAutosave();
  try {
    for (const link of [openFile, newFile]) {
      const onDisk = workspaceOf(collection('other', []));
      resetPage({ workspace: workspaceOf(collection('c', [])), host: { files: { [OTHER]: dataFileText(onDisk) }, openAnswer: OTHER, saveAnswer: OTHER } });
      store.dataFilePath = PATH;
      renameCollection('c', 'Edited just before');
      mock.timers.tick(100);
      await link();
      mock.timers.tick(1000);
      const written = writes().map(({ args }) => ({ path: args.path, edit: args.content.includes('Edited just before') }));
      const expected = [{ path: PATH, edit: true }];
      if (link === newFile) expected.push({ path: OTHER, edit: false });
      assert.deepEqual(written, expected, link.name);
    }
  } finally {
    stop();
    mock.timers.reset();
  }
});
