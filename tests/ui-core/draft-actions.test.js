import { test, mock } from 'node:test';
import assert from 'node:assert/strict';
import { fake, resetPage, request, workspaceOf, collection, announcedDuring } from './support/page.js';
import { store, onChange } from '../../ui/js/store.js';
import { getReqById } from '../../ui/js/core/model.js';
import { startAutosave } from '../../ui/js/actions/autosave.js';
import { loadRequest, chooseEditorTab } from '../../ui/js/actions/tabs.js';
import {
  typeName, setMethod, setUrl, setPathVariable, setBodyKind, setBodyText, setAuthField, setAuthType,
  paramRowEdits, headerRowEdits, formRowEdits,
} from '../../ui/js/actions/draft.js';
import { requestToken } from '../../ui/js/actions/oauth.js';

const PATH = '/home/ana/work.json';
const KEY_MS = 150;
const DEBOUNCE_MS = 500;

const writes = () => fake.calls.filter((call) => call.name === 'write_data');
const lastWritten = (reqId) => getReqById(JSON.parse(writes().at(-1).args.content), reqId);

function linkedWorkspace(extra = {}) {
  resetPage({ workspace: workspaceOf(collection('c', [request('r', 'Orders', { url: '/orders/:id', pathParams: [{ k: 'id', v: '' }], ...extra })])) });
  store.dataFilePath = PATH;
  loadRequest('r');
}

// Each field as the editor edits it: the editor tab it sits on, what the Auth panel's choice was
// before the typing, the edit made on every key, and where the file keeps the text.
const fieldCases = [
  { name: 'name', type: typeName, stored: (req) => req.name },
  { name: 'URL', type: setUrl, stored: (req) => req.url },
  { name: 'path variable', tab: 'params', type: (text) => setPathVariable('id', text), stored: (req) => req.pathParams[0].v },
  { name: 'body text', tab: 'body', type: setBodyText, stored: (req) => req.body },
  ...[['apikey', 'key'], ['apikey', 'value'], ['basic', 'user'], ['basic', 'pass'], ['bearer', 'token'],
    ['bearer', 'oauthTokenUrl'], ['bearer', 'oauthClientId'], ['bearer', 'oauthClientSecret'], ['bearer', 'oauthScope']]
    .map(([authType, field]) => ({
      name: `${authType} ${field}`, tab: 'auth', choose: () => setAuthType(authType),
      type: (text) => setAuthField(field, text), stored: (req) => req.auth[field],
    })),
  ...[['params', paramRowEdits], ['headers', headerRowEdits], ['formData', formRowEdits]].flatMap(([list, edits]) => ['k', 'v'].map((field) => ({
    name: `${list} row ${field}`, tab: list === 'formData' ? 'body' : list, choose: () => edits.add(store.current[list]),
    type: (text) => edits.setField(store.current[list], 0, field, text), stored: (req) => req[list][0][field]
  }))),
];

test('every field typed key by key at 150 ms a key reaches the file whole, in one write 500 ms after the last key', () => {
  const typed = 'live-secret-42';
  mock.timers.enable({ apis: ['setTimeout'] });
  const stop = startAutosave();
  try {
    for (const { name, tab, choose, type, stored } of fieldCases) {
      linkedWorkspace({ auth: { type: 'inherit' }, formData: [] });
      if (tab) chooseEditorTab(tab);
      choose?.();
      mock.timers.tick(DEBOUNCE_MS);
      const before = writes().length;
      for (let end = 1; end <= typed.length; end += 1) {
        type(typed.slice(0, end));
        mock.timers.tick(KEY_MS);
      }
      mock.timers.tick(DEBOUNCE_MS - KEY_MS - 1);
      assert.equal(writes().length, before, `${name}: nothing written while typing`);
      mock.timers.tick(1);
      assert.equal(writes().length, before + 1, `${name}: one write after the last key`);
      assert.equal(stored(lastWritten('r')), typed, name);
      assert.equal(stored(getReqById(store.state, 'r')), typed, `${name}: committed to the workspace`);
    }
  } finally {
    stop();
    mock.timers.reset();
  }
});

test('choices and replaced values are committed and ask for a write too', () => {
  const cases = [
    { name: 'method', run: () => setMethod('PROPFIND'), stored: (req) => req.method, value: 'PROPFIND' },
    { name: 'body kind', run: () => setBodyKind('form'), stored: (req) => req.bodyType, value: 'form' },
    { name: 'auth type', run: () => setAuthType('apikey'), stored: (req) => req.auth.type, value: 'apikey' },
    { name: 'OAuth2 mode', run: () => setAuthField('oauthMode', 'oauth2'), stored: (req) => req.auth.oauthMode, value: 'oauth2' },
  ];
  for (const { name, run, stored, value } of cases) {
    linkedWorkspace({ auth: { type: 'inherit' } });
    assert.deepEqual(announcedDuring(['workspace'], run), [{ topic: 'workspace', persist: true, commit: true }], name);
    assert.equal(stored(getReqById(store.state, 'r')), value, name);
  }
});

test('a fetched token asks for a write, also when another tab is active by the time it comes', async () => {
  resetPage({ workspace: workspaceOf(collection('c', [request('r', 'Orders'), request('s', 'Other')])), host: { holdSends: true } });
  loadRequest('r');
  chooseEditorTab('auth');
  setAuthType('bearer');
  for (const [field, text] of [['oauthTokenUrl', 'https://auth.test/token'], ['oauthClientId', 'id'], ['oauthClientSecret', 'secret']]) {
    setAuthField(field, text);
  }
  const fetching = requestToken(store.current.auth);
  loadRequest('s');
  const seen = [];
  const stopListening = onChange('workspace', (detail) => seen.push(detail));
  fake.answerSend({ status: 200, status_text: 'OK', headers: {}, body: '{"access_token":"t0k"}', elapsed_ms: 1 });
  await fetching;
  stopListening();
  fake.config.holdSends = false;
  assert.deepEqual(seen.filter((detail) => detail.persist), [{ persist: true, redraw: false }]);
  assert.equal(getReqById(store.state, 'r').auth.token, 't0k');
});
