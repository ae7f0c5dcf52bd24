import { test } from 'node:test';
import assert from 'node:assert/strict';
import { resetPage, request, workspaceOf, collection } from './support/page.js';
import { store, onChange } from '../../ui/js/store.js';
import { createCollection } from '../../ui/js/actions/collections.js';
import {
  colAuthOf, setColAuthType, setColAuthField, saveColSettings,
} from '../../ui/js/actions/collection-settings.js';

const BLANK = { type: 'none', token: '', user: '', pass: '', key: '', value: '' };

function twoCollections() {
  return workspaceOf(
    collection('c1', [request('r1', 'One')], { baseUrl: 'https://old.test', colAuth: { ...BLANK } }),
    collection('c2', [], { baseUrl: '', colAuth: { ...BLANK, type: 'bearer', token: 'kept' } }),
  );
}

// What is announced while fn runs.
function announcements(fn) {
  const seen = [];
  const stop = onChange('workspace', (detail) => seen.push(detail));
  try {
    fn();
  } finally {
    stop();
  }
  return seen;
}

const col = (id) => store.state.collections.find((candidate) => candidate.id === id);

// An edit asks for a write, leaves the sidebar as drawn, and names its collection; Save asks for
// the write and a redraw.
const EDITED = { persist: true, redraw: false, collection: 'c1' };
const SAVED = { persist: true, collection: 'c1' };

test('auth edits write the collection\'s record at once and ask for the write', () => {
  const cases = [
    { name: 'type', run: () => setColAuthType('c1', 'basic'), auth: { ...BLANK, type: 'basic' } },
    { name: 'token', run: () => setColAuthField('c1', 'token', ' t0k3n '), auth: { ...BLANK, token: ' t0k3n ' } },
    { name: 'user', run: () => setColAuthField('c1', 'user', 'ana'), auth: { ...BLANK, user: 'ana' } },
    { name: 'pass', run: () => setColAuthField('c1', 'pass', 'p:w'), auth: { ...BLANK, pass: 'p:w' } },
    { name: 'key', run: () => setColAuthField('c1', 'key', 'X-API-Key'), auth: { ...BLANK, key: 'X-API-Key' } },
    { name: 'value', run: () => setColAuthField('c1', 'value', '{{key}}'), auth: { ...BLANK, value: '{{key}}' } },
  ];
  for (const { name, run, auth } of cases) {
    resetPage({ workspace: twoCollections() });
    assert.deepEqual(announcements(run), [EDITED], name);
    assert.deepEqual(col('c1').colAuth, auth, name);
    assert.equal(col('c1').baseUrl, 'https://old.test', `${name}: the base URL waits for Save`);
    assert.deepEqual(col('c2').colAuth, { ...BLANK, type: 'bearer', token: 'kept' }, `${name}: other collections untouched`);
  }
});

test('changing the type keeps the values typed for the other types', () => {
  resetPage({ workspace: twoCollections() });
  setColAuthType('c1', 'basic');
  setColAuthField('c1', 'user', 'ana');
  setColAuthField('c1', 'pass', 'secret');
  setColAuthType('c1', 'apikey');
  setColAuthField('c1', 'key', 'X-Key');
  setColAuthType('c1', 'basic');
  assert.deepEqual(col('c1').colAuth, { ...BLANK, type: 'basic', user: 'ana', pass: 'secret', key: 'X-Key' });
});

test('a field outside the collection auth record, or a collection that is gone, changes nothing and announces nothing', () => {
  const cases = [
    { name: 'request-only field', run: () => setColAuthField('c1', 'oauthClientSecret', 's') },
    { name: 'the type through the field setter', run: () => setColAuthField('c1', 'type', 'basic') },
    { name: 'gone: type', run: () => setColAuthType('gone', 'basic') },
    { name: 'gone: field', run: () => setColAuthField('gone', 'token', 't') },
    { name: 'gone: save', run: () => assert.equal(saveColSettings('gone', { baseUrl: 'x', type: 'basic' }), false) },
  ];
  for (const { name, run } of cases) {
    resetPage({ workspace: twoCollections() });
    const before = structuredClone(store.state);
    assert.deepEqual(announcements(run), [], name);
    assert.deepEqual(store.state, before, name);
  }
});

test('Save stores the base URL trimmed and the type, and asks for a write', () => {
  const cases = [
    { typed: '  https://api.test/v1 \t', type: 'bearer', baseUrl: 'https://api.test/v1' },
    { typed: '{{host}}/v2', type: 'apikey', baseUrl: '{{host}}/v2' },
    { typed: '   ', type: 'none', baseUrl: '' },
  ];
  for (const { typed, type, baseUrl } of cases) {
    resetPage({ workspace: twoCollections() });
    let saved;
    assert.deepEqual(announcements(() => { saved = saveColSettings('c1', { baseUrl: typed, type }); }), [SAVED], typed);
    assert.equal(saved, true);
    assert.equal(col('c1').baseUrl, baseUrl);
    assert.equal(col('c1').colAuth.type, type);
  }
});

test('every read and write finds the collection by id, also after its record was replaced', () => {
  resetPage({ workspace: twoCollections() });
  const replaced = structuredClone(col('c1'));
  store.state.collections[0] = replaced;
  setColAuthType('c1', 'bearer');
  setColAuthField('c1', 'token', 'abc');
  saveColSettings('c1', { baseUrl: ' /api ', type: 'bearer' });
  assert.deepEqual(replaced.colAuth, { ...BLANK, type: 'bearer', token: 'abc' });
  assert.equal(replaced.baseUrl, '/api');
});

test('a collection without a default auth is given a blank one; a new collection starts blank and is named by its id', () => {
  resetPage({ workspace: workspaceOf(collection('bare', [])) });
  assert.equal(colAuthOf('gone'), null);
  assert.deepEqual(colAuthOf('bare'), BLANK);
  assert.equal(colAuthOf('bare'), col('bare').colAuth, 'the record itself, for edits in place');
  const id = createCollection('Billing');
  assert.deepEqual({ ...col(id), id: 'x' }, { id: 'x', name: 'Billing', open: true, baseUrl: '', colAuth: BLANK, requests: [] });
});
