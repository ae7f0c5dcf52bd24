import { test } from 'node:test';
import assert from 'node:assert/strict';
import { resetPage, request, workspaceOf, collection } from './support/page.js';
import { store, onChange, notify } from '../../ui/js/store.js';
import {
  loadRequest, switchToTab, closeTab, saveCurrentToState, saveRequest, chooseEditorTab,
} from '../../ui/js/actions/tabs.js';
import { setUrl, paramRowEdits, commitName, typeName } from '../../ui/js/actions/draft.js';

const A = 'a';
const B = 'b';
const C = 'c';

function threeRequests(extra = {}) {
  return workspaceOf(collection('col', [request(A, 'A', extra[A]), request(B, 'B', extra[B]), request(C, 'C', extra[C])]));
}

// Records what is announced while fn runs.
function announcements(fn, topics = ['workspace', 'tabs', 'draft', 'editorTab']) {
  const seen = [];
  const stops = topics.map((topic) => onChange(topic, (detail) => seen.push({ topic, ...detail })));
  try {
    fn();
  } finally {
    stops.forEach((stop) => stop());
  }
  return seen;
}

const openTabs = () => store.tabs.map((tab) => tab.reqId);

// Tabs A, B, C open; which is active, which is closed, which is active afterwards.
const closeCases = [
  { active: B, close: A, then: B },
  { active: B, close: C, then: B },
  { active: B, close: B, then: C },
  { active: C, close: C, then: B },
  { active: A, close: A, then: B },
];

test('closing a tab keeps or hands on the active tab by the neighbour rules', () => {
  for (const { active, close, then } of closeCases) {
    resetPage({ workspace: threeRequests() });
    [A, B, C].forEach(loadRequest);
    loadRequest(active);
    closeTab(openTabs().indexOf(close));
    assert.deepEqual(openTabs(), [A, B, C].filter((id) => id !== close), `close ${close}`);
    assert.equal(store.activeReqId, then, `${active} active, ${close} closed`);
    assert.equal(store.current, store.tabs[store.activeTabIdx].current);
  }
});

test('closing the last tab leaves nothing active; positions outside the list do nothing', () => {
  resetPage({ workspace: threeRequests() });
  loadRequest(A);
  closeTab(5);
  closeTab(-1);
  switchToTab(3);
  assert.deepEqual(openTabs(), [A]);
  closeTab(0);
  assert.deepEqual({ idx: store.activeTabIdx, current: store.current, reqId: store.activeReqId, text: store.lastResponseText },
    { idx: -1, current: null, reqId: null, text: null });
});

test('a request opens one tab however often it is opened, and keeps its working copy', () => {
  resetPage({ workspace: threeRequests() });
  loadRequest(A);
  typeName('  Renamed  ');
  loadRequest(B);
  loadRequest(A);
  assert.deepEqual(openTabs(), [A, B]);
  assert.equal(store.current.name, 'Renamed');
  assert.notEqual(store.current, store.state.collections[0].requests[0], 'a working copy, not the stored request');
  loadRequest('missing');
  assert.equal(store.activeReqId, A);
});

test('a working copy takes its rows from the URL only when the stored request has none', () => {
  const stored = [{ k: 'kept', v: '1', enabled: false }];
  resetPage({ workspace: threeRequests({ [A]: { url: '/x?a=1&b=two%20words' }, [B]: { url: '/x?a=1', params: stored } }) });
  loadRequest(A);
  assert.deepEqual(store.current.params, [{ k: 'a', v: '1', enabled: true }, { k: 'b', v: 'two words', enabled: true }]);
  loadRequest(B);
  assert.deepEqual(store.current.params, stored);
  assert.notEqual(store.current.params, store.state.collections[0].requests[1].params, 'a copy, not the stored list');
});

test('the commit gives the stored request the working copy, sharing its lists, and announces no write', () => {
  resetPage({ workspace: threeRequests() });
  loadRequest(A);
  const stored = store.state.collections[0].requests[0];
  store.current.url = '/users?page=2';
  const seen = announcements(() => saveCurrentToState());
  assert.equal(stored.url, '/users?page=2');
  assert.equal(stored.params, store.current.params, 'the lists are shared after a commit');
  assert.deepEqual(seen, [{ topic: 'workspace', persist: false, commit: true }]);
  setUrl('/users?page=2');
  paramRowEdits.setField(store.current.params, 0, 'v', '3');
  assert.equal(stored.params[0].v, '3');
  assert.equal(stored.url, '/users?page=3', 'the URL written from the rows is committed with them');
});

test('Save and leaving the name field commit and ask for a write; Save does so with no tab open', () => {
  resetPage({ workspace: threeRequests() });
  loadRequest(A);
  assert.deepEqual(announcements(() => commitName('   ')), [{ topic: 'workspace', persist: true, commit: true }]);
  assert.equal(store.state.collections[0].requests[0].name, 'Untitled request');
  closeTab(0);
  assert.deepEqual(announcements(saveRequest), [{ topic: 'workspace', persist: true, commit: true }]);
});

test('a commit whose request is gone stores nothing and the tab stays editable', () => {
  resetPage({ workspace: threeRequests() });
  loadRequest(A);
  store.state.collections[0].requests.shift();
  saveCurrentToState();
  assert.equal(store.state.collections[0].requests.some((req) => req.id === A), false);
  setUrl('/still?x=1');
  assert.equal(store.current.url, '/still?x=1');
});

test('each request tab keeps its editor tab; the Body tab gives a request without a kind "json"', () => {
  resetPage({ workspace: threeRequests({ [B]: { bodyType: undefined } }) });
  loadRequest(A);
  chooseEditorTab('auth');
  loadRequest(B);
  assert.equal(store.activeEditorTab, 'params');
  assert.equal(store.current.bodyType, undefined);
  const seen = announcements(() => chooseEditorTab('body'));
  assert.deepEqual(seen.map(({ topic }) => topic), ['workspace', 'editorTab'], 'choosing commits first');
  assert.equal(store.current.bodyType, 'json');
  switchToTab(0);
  assert.equal(store.activeEditorTab, 'auth');
});

test('path variables follow the URL while the Params tab is shown, keeping values by name', () => {
  resetPage({ workspace: threeRequests({ [A]: { url: '/users/:id', pathParams: [{ k: 'id', v: '7' }] } }) });
  loadRequest(A);
  const drawnRows = store.current.pathParams;
  setUrl('/users/:id?x=1');
  assert.equal(store.current.pathParams, drawnRows, 'unchanged names keep the rows their fields edit');
  setUrl('/users/:id/posts/:postId');
  assert.deepEqual(store.current.pathParams, [{ k: 'id', v: '7' }, { k: 'postId', v: '' }]);
  setUrl('/users');
  assert.deepEqual(store.current.pathParams, [{ k: 'id', v: '7' }, { k: 'postId', v: '' }], 'no variables: rows kept');
  chooseEditorTab('headers');
  setUrl('/users/:userId');
  assert.deepEqual(store.current.pathParams.map((row) => row.k), ['id', 'postId'], 'not aligned while another tab is shown');
  chooseEditorTab('params');
  assert.deepEqual(store.current.pathParams, [{ k: 'userId', v: '' }]);
});

test('the store announces only the topics it knows', () => {
  assert.throws(() => notify('workspaces'), /unknown change topic: workspaces/);
  assert.throws(() => onChange('tab', () => {}), /unknown change topic/);
});
