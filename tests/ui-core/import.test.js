import { test } from 'node:test';
import assert from 'node:assert/strict';
import { resetPage } from './support/page.js';
import { store, onChange } from '../../ui/js/store.js';
import {
  importEntryFromText, importEntryFromBytes, invalidFileEntry, initialEnvName, importedEnvName, variableConflicts, conflictLine, buildImport,
  importSummary, isImportable, cardName,
} from '../../ui/js/core/import.js';
import { pmDoImport } from '../../ui/js/actions/import.js';
import { blankColAuth } from '../../ui/js/core/model.js';

const ID = /^i[0-9a-z]{8}$/;

const entryOf = (filename, json) => importEntryFromText(filename, JSON.stringify(json));
const env = (filename, name, pairs, extra = {}) => entryOf(filename, { name, values: pairs.map(([key, value]) => ({ key, value })), ...extra });
const globals = (filename, pairs, extra = {}) => entryOf(filename, { _postman_variable_scope: 'globals', values: pairs.map(([key, value]) => ({ key, value })), ...extra });
const col = (filename, name, requestNames, vars = []) => entryOf(filename, {
  info: { name, schema: 's' },
  item: requestNames.map((reqName) => ({ name: reqName, request: { url: `https://a.test/${reqName}` } })),
  variable: vars.map(([key, value]) => ({ key, value })),
});
const broken = (filename) => importEntryFromText(filename, '{"info": ');
const unknown = (filename) => entryOf(filename, { hello: 1 });

test('a file\'s text: JSON becomes a parsed entry, anything else an "Invalid JSON" error entry', () => {
  const cases = [
    ['not JSON', 'hello', 'error'],
    ['cut short', '{"name": "E", "values": [', 'error'],
    ['empty', '', 'error'],
    ['an environment', '{"name": "E", "values": []}', 'environment'],
    ['JSON of no known shape', '[1, 2]', 'unknown'],
    ['the JSON value null', 'null', 'error'],
  ];
  for (const [name, text, type] of cases) {
    const entry = importEntryFromText('f.json', text);
    assert.equal(entry.parsed.type, type, name);
    assert.equal(entry.filename, 'f.json');
    assert.equal(entry.envNameOverride, null);
  }
  assert.match(importEntryFromText('f.json', 'hello').parsed.error, /^Invalid JSON: ./);
  assert.deepEqual(invalidFileEntry('g.json', new Error('read failed')).parsed, { type: 'error', error: 'Invalid JSON: read failed' });
});

test('a file\'s bytes: UTF-8, with or without a byte-order mark, is read; other bytes give an error entry naming where', () => {
  const text = JSON.stringify({ info: { name: 'Café-NAME', schema: 's' }, item: [] });
  const bom = Buffer.from([0xef, 0xbb, 0xbf]);
  for (const bytes of [Buffer.from(text), Buffer.concat([bom, Buffer.from(text)])]) {
    assert.equal(importEntryFromBytes('c.json', bytes).parsed.data.colName, 'Café-NAME');
  }
  const latin1 = importEntryFromBytes('c.json', Buffer.from(text, 'latin1'));
  assert.deepEqual(latin1.parsed, {
    type: 'error', error: 'The file is not UTF-8 text: byte 0xE9 on line 1 cannot be read as UTF-8. Save it as UTF-8 and import it again.',
  });
  assert.equal(isImportable(latin1), false);
});

test('a number no double can hold keeps its digits in a variable', () => {
  const entry = importEntryFromText('e.json', '{"name": "E", "values": [{"key": "id", "value": 12345678901234567890}, {"key": "f", "value": 1.50}]}');
  assert.deepEqual(entry.parsed.data.vars, [{ k: 'id', v: '12345678901234567890' }, { k: 'f', v: '1.5' }]);
});

test('which entries can be imported, and the name on their card', () => {
  const cases = [
    [col('c.json', 'Shop', []), true, 'Shop'],
    [env('e.json', 'Dev', []), true, 'e.json'],
    [globals('g.json', []), true, 'g.json'],
    [broken('b.json'), false, 'b.json'],
    [unknown('u.json'), false, 'u.json'],
  ];
  for (const [entry, importable, name] of cases) {
    assert.equal(isImportable(entry), importable, entry.filename);
    assert.equal(cardName(entry), name, entry.filename);
  }
});

test('the environment name: offered from the file, typed over, or taken from the file when left blank', () => {
  const named = env('e.json', 'Dev', []);
  const unnamedGlobals = globals('.json', []);
  assert.equal(unnamedGlobals.parsed.data.envName, '');
  const cases = [
    [named, null, 'Dev', 'Dev'],
    [named, 'Prod', 'Dev', 'Prod'],
    [named, '  Prod  ', 'Dev', 'Prod'],
    [named, '', 'Dev', 'Dev'],
    [named, '   ', 'Dev', 'Dev'],
    [globals('team.postman_globals.json', []), '', 'team.postman_globals', 'team.postman_globals'],
    [unnamedGlobals, '', 'Imported Globals', 'Imported Globals'],
  ];
  for (const [entry, typed, offered, imported] of cases) {
    entry.envNameOverride = typed;
    assert.equal(initialEnvName(entry), offered);
    assert.equal(importedEnvName(entry), imported, JSON.stringify(typed));
  }
});

test('variable keys repeated across environment and globals files, in the order first met', () => {
  const cases = [
    ['two files define baseUrl', [env('a.json', 'A', [['baseUrl', '1']]), env('b.json', 'B', [['baseUrl', '2']])],
      [{ key: 'baseUrl', files: ['a.json', 'b.json'] }]],
    ['one file defining a key twice conflicts with nobody', [env('a.json', 'A', [['k', '1'], ['k', '2']]), env('b.json', 'B', [['x', '1']])], []],
    ['each file named once per key, keys in first-met order', [
      env('a.json', 'A', [['token', '1'], ['host', '1'], ['token', '3']]),
      globals('g.json', [['host', '2'], ['token', '2']]),
      env('c.json', 'C', [['host', '3']]),
    ], [{ key: 'token', files: ['a.json', 'g.json'] }, { key: 'host', files: ['a.json', 'g.json', 'c.json'] }]],
    ['collection variables take no part', [col('c.json', 'C', [], [['baseUrl', '1']]), env('a.json', 'A', [['baseUrl', '2']])], []],
    ['failed files take no part', [broken('x.json'), env('a.json', 'A', [['k', '1']])], []],
  ];
  for (const [name, entries, conflicts] of cases) assert.deepEqual(variableConflicts(entries), conflicts, name);
  assert.equal(conflictLine({ key: 'baseUrl', files: ['a.json', 'b.json'] }), '"baseUrl" appears in: a.json, b.json');
});

test('the records of an import, in creation order; failed entries are skipped', () => {
  const shop = col('shop.json', 'Shop', ['a', 'b'], [['baseUrl', 'https://shop.test']]);
  const staging = env('staging.json', 'Staging', [['baseUrl', 'https://staging.test']]);
  staging.envNameOverride = 'Stage 2';
  const { collections, environments, requests } = buildImport([shop, broken('x.json'), staging, unknown('u.json'), col('empty.json', 'Empty', [])]);

  assert.equal(requests, 2);
  assert.deepEqual(collections.map((record) => Object.keys(record)), [['id', 'name', 'open', 'baseUrl', 'colAuth', 'requests'], ['id', 'name', 'open', 'baseUrl', 'colAuth', 'requests']]);
  assert.deepEqual(collections.map(({ name, open, baseUrl, colAuth }) => ({ name, open, baseUrl, colAuth })), [
    { name: 'Shop', open: true, baseUrl: '', colAuth: blankColAuth() },
    { name: 'Empty', open: true, baseUrl: '', colAuth: blankColAuth() },
  ]);
  assert.deepEqual(collections[0].requests.map((req) => req.url), ['https://a.test/a', 'https://a.test/b']);
  assert.deepEqual(environments.map(({ name, vars }) => ({ name, vars })), [
    { name: 'Shop vars', vars: [{ k: 'baseUrl', v: 'https://shop.test' }] },
    { name: 'Stage 2', vars: [{ k: 'baseUrl', v: 'https://staging.test' }] },
  ]);
  assert.deepEqual(Object.keys(environments[0]), ['id', 'name', 'vars']);
  const ids = [...collections, ...environments].map((record) => record.id);
  for (const id of ids) assert.match(id, ID);
  assert.equal(new Set(ids).size, ids.length);
});

test('the toast names the counts that are not zero, plural above one', () => {
  const cases = [
    [{ collections: 1, environments: 0, requests: 0 }, 'Imported 1 collection'],
    [{ collections: 1, environments: 2, requests: 14 }, 'Imported 1 collection, 2 environments, 14 requests'],
    [{ collections: 0, environments: 1, requests: 0 }, 'Imported 1 environment'],
    [{ collections: 2, environments: 0, requests: 1 }, 'Imported 2 collections, 1 request'],
  ];
  for (const [counts, text] of cases) assert.equal(importSummary(counts), text);
});

function existingWorkspace() {
  return {
    collections: [{ id: 'c1', name: 'Shop', open: false, baseUrl: '', colAuth: blankColAuth(), requests: [] }],
    environments: [{ id: 'e1', name: 'Staging', vars: [] }],
    activeEnvId: 'e1',
  };
}

function announcements(fn) {
  const seen = [];
  const stops = ['environments', 'workspace', 'tabs'].map((topic) => onChange(topic, (detail) => seen.push({ topic, ...detail })));
  let result;
  try {
    result = fn();
  } finally {
    stops.forEach((stop) => stop());
  }
  return { seen, result };
}

test('pmDoImport appends, activates the first environment made, asks for a write and opens no tab', () => {
  const workspace = existingWorkspace();
  const [oldCol, oldEnv] = [workspace.collections[0], workspace.environments[0]];
  const before = structuredClone(workspace);
  resetPage({ workspace });
  const entries = [
    col('shop.json', 'Shop', ['a', 'b', 'c'], [['baseUrl', 'x']]),
    env('staging.json', 'Staging', [['baseUrl', 'y']]),
    broken('bad.json'),
  ];
  const { seen, result } = announcements(() => pmDoImport(entries));

  assert.deepEqual(result, { collections: 1, environments: 2, requests: 3 });
  assert.equal(store.state.collections[0], oldCol);
  assert.deepEqual(store.state.collections[0], before.collections[0]);
  assert.equal(store.state.environments[0], oldEnv);
  assert.deepEqual(store.state.environments[0], before.environments[0]);
  assert.deepEqual(store.state.collections.map((c) => c.name), ['Shop', 'Shop'], 'a repeated name is allowed');
  assert.deepEqual(store.state.environments.map((e) => e.name), ['Staging', 'Shop vars', 'Staging']);
  assert.equal(store.state.activeEnvId, store.state.environments[1].id, 'the collection\'s variables came first');
  assert.deepEqual(seen, [
    { topic: 'environments', change: 'imported', envId: store.state.environments[1].id },
    { topic: 'workspace', persist: true },
  ]);
  assert.deepEqual(store.tabs, []);
});

test('pmDoImport without environments keeps the active one; a file lacking the environment list gets one', () => {
  resetPage({ workspace: existingWorkspace() });
  const { seen, result } = announcements(() => pmDoImport([col('c.json', 'Empty', [])]));
  assert.deepEqual(result, { collections: 1, environments: 0, requests: 0 });
  assert.equal(store.state.activeEnvId, 'e1');
  assert.deepEqual(seen, [{ topic: 'workspace', persist: true }]);

  resetPage({ workspace: { collections: [], activeEnvId: null } });
  pmDoImport([globals('g.json', [['region', 'eu']])]);
  assert.deepEqual(store.state.environments.map(({ name, vars }) => ({ name, vars })), [{ name: 'g', vars: [{ k: 'region', v: 'eu' }] }]);
  assert.equal(store.state.activeEnvId, store.state.environments[0].id);
});

test('a file of curl commands becomes a collection named after the file, one request per command', () => {
  const entry = importEntryFromText('orders.sh', `#!/bin/sh
curl -s https://shop.test/orders -H 'Authorization: Bearer t'
curl -X POST https://shop.test/orders --json '{"qty":1}'
`);
  assert.equal(entry.parsed.type, 'curl');
  assert.equal(isImportable(entry), true);
  assert.equal(cardName(entry), 'orders', 'the card names the collection it makes');
  assert.deepEqual(entry.parsed.stats, { requests: 2, vars: 0 });
  assert.deepEqual(entry.parsed.data.notes, ['GET /orders: Left out, as they change how curl connects or what it prints: -s.']);
  const { collections, environments, requests } = buildImport([entry]);
  assert.equal(collections.length, 1);
  assert.deepEqual(environments, []);
  assert.equal(requests, 2);
  const [made] = collections;
  assert.equal(made.name, 'orders');
  assert.match(made.id, ID);
  assert.deepEqual(made.requests.map((req) => [req.name, req.method, req.url, req.bodyType, req.auth.type]), [
    ['GET /orders', 'GET', 'https://shop.test/orders', 'none', 'bearer'],
    ['POST /orders', 'POST', 'https://shop.test/orders', 'json', 'inherit'],
  ]);
  assert.match(made.requests[0].id, ID);
  assert.equal(made.requests[0].auth.oauthMode, 'manual', 'a full auth record');
  assert.equal(importSummary({ collections: 1, environments: 0, requests: 2 }), 'Imported 1 collection, 2 requests');
});

test('a curl file that cannot be read is an error card with its reason; JSON that merely mentions curl stays JSON', () => {
  const broken = importEntryFromText('bad.sh', "curl 'https://x.test");
  assert.deepEqual(broken.parsed, { type: 'error', error: 'The command ends inside a quoted text: a closing quote is missing.' });
  assert.equal(isImportable(broken), false);
  assert.equal(importEntryFromText('e.json', '{"name": "curl x", "values": []}').parsed.type, 'environment');
  assert.equal(importEntryFromText('notes.txt', 'curling is a sport').parsed.error.startsWith('Invalid JSON: '), true);
});
