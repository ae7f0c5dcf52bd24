import { test } from 'node:test';
import assert from 'node:assert/strict';
import { resetPage, request, workspaceOf, collection, announcedDuring } from './support/page.js';
import { store } from '../../ui/js/store.js';
import { getReqById } from '../../ui/js/core/model.js';
import { rowEdits } from '../../ui/js/actions/rows.js';
import { loadRequest, chooseEditorTab } from '../../ui/js/actions/tabs.js';
import { paramRowEdits, headerRowEdits, formRowEdits, checkRowEdits, captureRowEdits } from '../../ui/js/actions/draft.js';

// Rows as a data file holds them: one without the enabled flag, one switched off, a secret.
const fileRows = () => [{ k: 'a', v: '1' }, { k: 'b', v: '2', enabled: false }, { k: 'tok', v: 's', secret: true }];

const edits = [
  { name: 'a key typed', run: (e, rows) => e.setField(rows, 0, 'k', 'a2'), kind: 'field', rows: [{ k: 'a2', v: '1' }, fileRows()[1], fileRows()[2]] },
  { name: 'a value typed', run: (e, rows) => e.setField(rows, 2, 'v', 'new'), kind: 'field', rows: [fileRows()[0], fileRows()[1], { k: 'tok', v: 'new', secret: true }] },
  { name: 'switched off', run: (e, rows) => e.switchRow(rows, 0, false), kind: 'switch', rows: [{ k: 'a', v: '1', enabled: false }, fileRows()[1], fileRows()[2]] },
  { name: 'switched on', run: (e, rows) => e.switchRow(rows, 1, true), kind: 'switch', rows: [fileRows()[0], { k: 'b', v: '2', enabled: true }, fileRows()[2]] },
  { name: 'added', run: (e, rows) => e.add(rows), kind: 'add', rows: [...fileRows(), { k: '', v: '', enabled: true }] },
  { name: 'removed', run: (e, rows) => e.remove(rows, 1), kind: 'remove', rows: [fileRows()[0], fileRows()[2]] },
  { name: 'a position past the end', run: (e, rows) => e.setField(rows, 3, 'k', 'x'), kind: null, rows: fileRows() },
  { name: 'a negative position', run: (e, rows) => e.remove(rows, -1), kind: null, rows: fileRows() },
  { name: 'a field that is no text of a row', run: (e, rows) => e.setField(rows, 0, 'enabled', 'x'), kind: null, rows: fileRows() },
  { name: 'a switch past the end', run: (e, rows) => e.switchRow(rows, 9, true), kind: null, rows: fileRows() },
];

test('each row edit changes the list in place, keeps the rows\' shape, and announces its kind once', () => {
  for (const { name, run, kind, rows: expected } of edits) {
    const rows = fileRows();
    const kinds = [];
    run(rowEdits((change) => kinds.push(change)), rows);
    assert.deepEqual(rows, expected, name);
    assert.deepEqual(kinds, kind ? [kind] : [], name);
  }
});

function openRequest(extra) {
  resetPage({ workspace: workspaceOf(collection('c', [request('r', 'Rows', extra)])) });
  loadRequest('r');
}

// The editor's three tables: each edit, "+ Add row" included, is an edit of the working copy
// that is committed and written.
const tables = [
  { list: 'params', tab: 'params', edits: paramRowEdits },
  { list: 'headers', tab: 'headers', edits: headerRowEdits },
  { list: 'formData', tab: 'body', edits: formRowEdits },
];

test('the editor\'s tables announce every edit, adding a row included, as a committed edit to write', () => {
  for (const { list, tab, edits: tableEdits } of tables) {
    for (const [name, run] of [
      ['add', () => tableEdits.add(store.current[list])],
      ['type', () => tableEdits.setField(store.current[list], 0, 'k', 'X-Key')],
      ['switch', () => tableEdits.switchRow(store.current[list], 0, false)],
      ['remove', () => tableEdits.remove(store.current[list], 0)],
    ]) {
      openRequest({ url: '/x', [list]: [{ k: 'first', v: '1' }] });
      chooseEditorTab(tab);
      assert.deepEqual(announcedDuring(['draft', 'workspace'], run), [
        { topic: 'draft', field: list },
        { topic: 'workspace', persist: true, commit: true },
      ], `${list} ${name}`);
      assert.deepEqual(getReqById(store.state, 'r')[list], store.current[list], `${list} ${name}: committed`);
    }
  }
});

test('parameter rows write the URL\'s query, except a blank row added, which leaves the URL as typed', () => {
  openRequest({ url: '/search?q=a+b#top' });
  paramRowEdits.add(store.current.params);
  assert.equal(store.current.url, '/search?q=a+b#top');
  paramRowEdits.setField(store.current.params, 1, 'k', 'page');
  assert.equal(store.current.url, '/search?q=a%20b&page=');
  paramRowEdits.switchRow(store.current.params, 0, false);
  assert.equal(store.current.url, '/search?page=');
  paramRowEdits.remove(store.current.params, 1);
  assert.equal(store.current.url, '/search');
  assert.deepEqual(store.current.params, [{ k: 'q', v: 'a b', enabled: false }]);
});

// Checks and captures: lists an older request lacks, made by the first row added; a field of
// the row's own shape is set, any other refused; a check's operator follows its source.
test('check and capture rows: the list is made by the first add, fields of their shape only, every edit committed', () => {
  const cases = [
    { edits: checkRowEdits, list: 'checks', field: ['value', '201'], refused: ['k', 'x'], blank: { enabled: true, on: 'status', target: '', op: 'eq', value: '200', all: false } },
    { edits: captureRowEdits, list: 'captures', field: ['var', 'token'], refused: ['v', 'x'], blank: { enabled: true, var: '', from: 'json', target: '', scope: 'environment' } },
  ];
  for (const { edits: listEdits, list, field, refused, blank } of cases) {
    openRequest({ url: '/x' });
    listEdits.setField(0, ...field);
    assert.equal(store.current[list], undefined, `${list}: an edit of no row makes no list`);
    const seen = announcedDuring(['draft', 'workspace'], () => listEdits.add());
    assert.deepEqual(seen, [{ topic: 'draft', field: list }, { topic: 'workspace', persist: true, commit: true }], list);
    assert.deepEqual(getReqById(store.state, 'r')[list], [blank], `${list}: committed`);
    listEdits.setField(0, ...field);
    listEdits.setField(0, ...refused);
    listEdits.switchRow(0, false);
    assert.deepEqual(getReqById(store.state, 'r')[list], [{ ...blank, [field[0]]: field[1], enabled: false }], list);
    listEdits.remove(0);
    assert.deepEqual(getReqById(store.state, 'r')[list], [], list);
  }
  openRequest({ url: '/x', checks: [{ on: 'status', op: 'in', value: '200-299' }] });
  const operators = [['json', 'in'], ['header', 'exists'], ['time', 'lt'], ['cookie', 'lt'], ['status', 'lt']];
  for (const [on, op] of operators) {
    checkRowEdits.setField(0, 'on', on);
    assert.equal(store.current.checks[0].op, op, on);
  }
});
