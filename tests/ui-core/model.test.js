import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  DEFAULT, seedWorkspace, uid, getEnv, getColForReq, getReqById, blankColAuth,
  defaultRequestAuth, migrateState, makeIdsUnique,
} from '../../ui/js/core/model.js';

function workspaceWith(collections, extra = {}) {
  return { collections, environments: [], activeEnvId: null, ...extra };
}

function colWithAuth(auth) {
  return { id: 'c', name: 'C', open: true, baseUrl: '', colAuth: blankColAuth(), requests: [{ id: 'r', name: 'R', auth }] };
}

const fullDefaultAuth = defaultRequestAuth();

// Each case: a workspace as read from a file, and what migration must turn it into.
const migrationCases = [
  {
    name: 'auth type none of the earlier layout reads back as inherit',
    input: workspaceWith([colWithAuth({ ...fullDefaultAuth, type: 'none' })]),
    expect: (ws) => assert.equal(ws.collections[0].requests[0].auth.type, 'inherit'),
  },
  {
    name: 'auth type none written by this layout stays none',
    input: workspaceWith([colWithAuth({ ...fullDefaultAuth, type: 'none' })], { layoutVersion: 2 }),
    expect: (ws) => assert.equal(ws.collections[0].requests[0].auth.type, 'none'),
  },
  {
    name: 'a layout marker of an earlier version still maps none to inherit',
    input: workspaceWith([colWithAuth({ ...fullDefaultAuth, type: 'none' })], { layoutVersion: 1 }),
    expect: (ws) => assert.equal(ws.collections[0].requests[0].auth.type, 'inherit'),
  },
  {
    name: 'a request without auth gets the complete full-form default',
    input: workspaceWith([{ id: 'c', name: 'C', requests: [{ id: 'r', name: 'R' }] }]),
    expect: (ws) => assert.deepEqual(ws.collections[0].requests[0].auth, fullDefaultAuth),
  },
  {
    name: 'a null auth is replaced by the full-form default',
    input: workspaceWith([colWithAuth(null)]),
    expect: (ws) => assert.equal(ws.collections[0].requests[0].auth.oauthCredMethod, 'body'),
  },
  {
    name: 'empty or absent oauth members get their defaults; token stays absent',
    input: workspaceWith([colWithAuth({ type: 'bearer', oauthGrantType: '', oauthMode: '' })]),
    expect: (ws) => {
      const auth = ws.collections[0].requests[0].auth;
      assert.equal(auth.oauthGrantType, 'client_credentials');
      assert.equal(auth.oauthMode, 'manual');
      assert.equal(auth.oauthTokenField, 'access_token');
      assert.equal(auth.oauthTokenUrl, '');
      assert.equal('token' in auth, false);
    },
  },
  {
    name: 'set oauth members are kept',
    input: workspaceWith([colWithAuth({ type: 'bearer', oauthTokenField: 'id_token', oauthCredMethod: 'header' })]),
    expect: (ws) => {
      assert.equal(ws.collections[0].requests[0].auth.oauthTokenField, 'id_token');
      assert.equal(ws.collections[0].requests[0].auth.oauthCredMethod, 'header');
    },
  },
  {
    name: 'a missing baseUrl becomes "", a null one stays null',
    input: workspaceWith([{ id: 'a', name: 'A', requests: [] }, { id: 'b', name: 'B', baseUrl: null, requests: [] }]),
    expect: (ws) => {
      assert.equal(ws.collections[0].baseUrl, '');
      assert.equal(ws.collections[1].baseUrl, null);
    },
  },
  {
    name: 'a null or missing colAuth becomes the blank short form',
    input: workspaceWith([{ id: 'a', name: 'A', colAuth: null, requests: [] }, { id: 'b', name: 'B', requests: [] }]),
    expect: (ws) => {
      assert.deepEqual(ws.collections[0].colAuth, blankColAuth());
      assert.deepEqual(ws.collections[1].colAuth, blankColAuth());
    },
  },
  {
    name: 'members added by migration come after the file\'s own',
    input: workspaceWith([{ id: 'a', requests: [], name: 'A' }]),
    expect: (ws) => assert.deepEqual(Object.keys(ws.collections[0]), ['id', 'requests', 'name', 'baseUrl', 'colAuth']),
  },
  {
    name: 'collections that are not an array leave everything unchanged',
    input: { collections: { a: 1 }, environments: 'x' },
    expect: (ws) => assert.deepEqual(ws, { collections: { a: 1 }, environments: 'x' }),
  },
  {
    name: 'unknown members and environments are left as they are',
    input: workspaceWith([colWithAuth(fullDefaultAuth)], { extra: { keep: true }, environments: [{ id: 'e', name: 'E', vars: [{ k: 'a', v: '1' }] }] }),
    expect: (ws) => {
      assert.deepEqual(ws.extra, { keep: true });
      assert.deepEqual(ws.environments, [{ id: 'e', name: 'E', vars: [{ k: 'a', v: '1' }] }]);
    },
  },
];

for (const { name, input, expect } of migrationCases) {
  test(`migrateState: ${name}`, () => {
    const result = migrateState(input);
    assert.equal(result, input, 'migrates in place');
    expect(input);
  });
}

test('uid: six characters of 0-9 and a-z, even from short random fractions', (t) => {
  const ids = Array.from({ length: 2000 }, uid);
  for (const id of ids) assert.match(id, /^[0-9a-z]{6}$/);
  assert.ok(new Set(ids).size > 1990, 'ids are random');

  t.mock.method(Math, 'random', () => 0.5);
  assert.match(uid(), /^[0-9a-z]{6}$/);
});

test('seed: every use is a fresh deep copy and the seed itself cannot change', () => {
  const first = seedWorkspace();
  first.collections[0].requests[0].name = 'changed';
  assert.equal(seedWorkspace().collections[0].requests[0].name, 'List users');
  assert.throws(() => { DEFAULT.collections[0].name = 'x'; });
});

test('seed: shape the data file starts from', () => {
  const seed = seedWorkspace();
  const [col] = seed.collections;
  assert.deepEqual(Object.keys(seed), ['collections', 'environments', 'activeEnvId']);
  assert.deepEqual(Object.keys(col), ['id', 'name', 'open', 'baseUrl', 'colAuth', 'requests']);
  assert.deepEqual(col.requests.map((r) => [r.id, r.name, r.method]),
    [['r1', 'List users', 'GET'], ['r2', 'Get post', 'GET'], ['r3', 'Create post', 'POST']]);
  assert.deepEqual(col.requests.map((r) => new URL(r.url).pathname), ['/users', '/posts/1', '/posts']);
  assert.deepEqual(Object.keys(col.requests[2]),
    ['id', 'name', 'method', 'url', 'params', 'headers', 'body', 'bodyType', 'formData', 'auth']);
  assert.deepEqual(col.requests[2].headers, [{ k: 'Content-Type', v: 'application/json' }]);
  assert.deepEqual(JSON.parse(col.requests[2].body), { title: 'Hello', body: 'World', userId: 1 });
  assert.equal(col.requests[2].body.split('\n').length, 5);
  assert.deepEqual(seed.environments.map((e) => [e.id, e.name, e.vars.map((v) => v.k)]),
    [['e1', 'Local', ['baseUrl', 'token']], ['e2', 'Staging', ['baseUrl', 'token']]]);
  assert.equal(new URL(seed.environments[0].vars[0].v).port, '3000');
  assert.equal(new URL(seed.environments[1].vars[0].v).protocol, 'https:');
});

const lookupWorkspace = {
  collections: [
    { id: 'a', requests: [{ id: 'r1', name: 'first' }, { id: 'dup', name: 'in a' }] },
    { id: 'b', requests: [{ id: 'dup', name: 'in b' }] },
  ],
  environments: [{ id: 'e1', name: 'Local' }, { id: 'e2', name: 'Staging' }],
  activeEnvId: 'e2',
};

const lookupCases = [
  ['getEnv finds the active environment', () => getEnv(lookupWorkspace)?.name, 'Staging'],
  ['getEnv is null without an active one', () => getEnv({ ...lookupWorkspace, activeEnvId: null }), null],
  ['getEnv is null for an id that names none', () => getEnv({ ...lookupWorkspace, activeEnvId: 'gone' }), null],
  ['getColForReq takes the first collection holding the id', () => getColForReq(lookupWorkspace, 'dup')?.id, 'a'],
  ['getColForReq is null for an unknown id', () => getColForReq(lookupWorkspace, 'zz'), null],
  ['getReqById takes the request of the last collection holding the id', () => getReqById(lookupWorkspace, 'dup')?.name, 'in b'],
  ['getReqById is null for an unknown id', () => getReqById(lookupWorkspace, 'zz'), null],
];

for (const [name, run, expected] of lookupCases) {
  test(name, () => assert.equal(run(), expected));
}

test('ids made unique: the first record keeps its id, later ones and those without get fresh ids no record uses', () => {
  const ids = (records) => records.map((record) => record.id);
  const fresh = ['c2', 'n1', 'n2', 'n3', 'n4', 'n5', 'c2'];
  const workspace = {
    collections: [
      { id: 'c1', requests: [{ id: 'r1', name: 'first' }, { id: 'r1', name: 'second' }, { name: 'no id' }] },
      { id: 'c1', requests: [{ id: 'r1', name: 'in another collection' }, { id: 'r2' }] },
      { id: 'c2', requests: [] },
    ],
    environments: [{ id: 'e1', name: 'Local' }, { id: 'e1', name: 'Copy' }, { id: null }],
    activeEnvId: 'e1',
  };
  makeIdsUnique(workspace, () => fresh.shift());
  assert.deepEqual(ids(workspace.collections), ['c1', 'n1', 'c2'], 'a fresh id no record of its kind uses');
  assert.deepEqual(workspace.collections.map((col) => ids(col.requests)), [['r1', 'n2', 'n3'], ['n4', 'r2'], []]);
  assert.deepEqual(ids(workspace.environments), ['e1', 'n5', 'c2'], 'the kinds are counted apart');
  assert.equal(getEnv(workspace).name, 'Local');
  assert.equal(getReqById(workspace, 'r1').name, 'first');
});
