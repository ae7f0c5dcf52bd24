import { test } from 'node:test';
import assert from 'node:assert/strict';
import { resetPage } from './support/page.js';
import { store, onChange } from '../../ui/js/store.js';
import { getEnv } from '../../ui/js/core/model.js';
import {
  createEnvironment, renameEnvironment, removeEnvironment, activateEnvironment, variableRowEdits, variableRowsOf,
} from '../../ui/js/actions/environments.js';

function twoEnvironments(activeEnvId = null) {
  return {
    collections: [],
    environments: [
      { id: 'e1', name: 'Local', vars: [{ k: 'baseUrl', v: 'http://127.0.0.1:3000' }] },
      { id: 'e2', name: 'Staging', vars: [] },
    ],
    activeEnvId,
  };
}

// What is announced while fn runs.
function announcements(fn) {
  const seen = [];
  const stops = ['environments', 'workspace'].map((topic) => onChange(topic, (detail) => seen.push({ topic, ...detail })));
  try {
    fn();
  } finally {
    stops.forEach((stop) => stop());
  }
  return seen;
}

const written = (change, envId) => [
  { topic: 'environments', change, envId },
  { topic: 'workspace', persist: true, redraw: false },
];

const names = () => store.state.environments.map((env) => env.name);

test('each change of the environments is announced and asks for a write', () => {
  const cases = [
    { name: 'rename', run: () => renameEnvironment('e2', ' Prod '), expect: written('renamed', 'e2') },
    { name: 'use', run: () => activateEnvironment('e2'), expect: written('activated', 'e2') },
    { name: 'no environment', run: () => activateEnvironment(null), expect: written('activated', null) },
    { name: 'delete', run: () => removeEnvironment('e1'), expect: written('removed', 'e1') },
    { name: 'variable typed', run: () => variableRowEdits('e1').setField(variableRowsOf('e1'), 0, 'v', 'x'), expect: written('variables', 'e1') },
    { name: 'variable added', run: () => variableRowEdits('e1').add(variableRowsOf('e1')), expect: written('variables', 'e1') },
    { name: 'variable removed', run: () => variableRowEdits('e1').remove(variableRowsOf('e1'), 0), expect: written('variables', 'e1') },
  ];
  for (const { name, run, expect } of cases) {
    resetPage({ workspace: twoEnvironments('e1') });
    assert.deepEqual(announcements(run), expect, name);
  }
});

test('a rename to an empty, blank or unchanged name, or of a missing environment, changes nothing and writes nothing', () => {
  for (const [envId, typed] of [['e1', ''], ['e1', '   '], ['e1', 'Local'], ['e1', ' Local  '], ['gone', 'X']]) {
    resetPage({ workspace: twoEnvironments() });
    let renamed;
    assert.deepEqual(announcements(() => { renamed = renameEnvironment(envId, typed); }), [], `${envId} ${JSON.stringify(typed)}`);
    assert.equal(renamed, false);
    assert.deepEqual(names(), ['Local', 'Staging']);
  }
  resetPage({ workspace: twoEnvironments('e1') });
  assert.equal(renameEnvironment('e1', '  Dev box '), true);
  assert.deepEqual({ names: names(), active: getEnv(store.state).name }, { names: ['Dev box', 'Staging'], active: 'Dev box' });
});

test('a new environment goes at the end with no variables and leaves the active one as it was', () => {
  resetPage({ workspace: twoEnvironments('e2') });
  const seen = announcements(() => createEnvironment('QA'));
  const created = store.state.environments[2];
  assert.deepEqual(seen, written('created', created.id));
  assert.deepEqual({ ...created, id: typeof created.id }, { id: 'string', name: 'QA', vars: [] });
  assert.notEqual(created.id, 'e1');
  assert.equal(store.state.activeEnvId, 'e2');
  // A hand-edited file may have no list at all.
  resetPage({ workspace: { collections: [] } });
  createEnvironment('First');
  assert.deepEqual(store.state.environments.map((env) => env.name), ['First']);
  assert.equal(getEnv(store.state), null);
});

test('deleting the active environment leaves none active; deleting another keeps it', () => {
  const cases = [
    { active: 'e1', remove: 'e1', left: ['Staging'], then: null },
    { active: 'e1', remove: 'e2', left: ['Local'], then: 'e1' },
    { active: null, remove: 'e2', left: ['Local'], then: null },
  ];
  for (const { active, remove, left, then } of cases) {
    resetPage({ workspace: twoEnvironments(active) });
    removeEnvironment(remove);
    assert.deepEqual({ left: names(), then: store.state.activeEnvId }, { left, then }, `${active} active, ${remove} deleted`);
  }
  resetPage({ workspace: twoEnvironments('e1') });
  assert.deepEqual(announcements(() => removeEnvironment('gone')), []);
  assert.deepEqual(names(), ['Local', 'Staging']);
});

test('activating sets the active environment; an unknown id changes nothing', () => {
  resetPage({ workspace: twoEnvironments('e1') });
  activateEnvironment('e2');
  assert.equal(getEnv(store.state).name, 'Staging');
  assert.deepEqual(announcements(() => activateEnvironment('gone')), []);
  assert.equal(store.state.activeEnvId, 'e2');
  activateEnvironment(null);
  assert.equal(store.state.activeEnvId, null);
});

test('the variables table edits the environment\'s own list, made when a file has none', () => {
  resetPage({ workspace: twoEnvironments() });
  const rows = variableRowsOf('e1');
  assert.equal(rows, store.state.environments[0].vars);
  store.state.environments[1].vars = undefined;
  const made = variableRowsOf('e2');
  assert.deepEqual(made, []);
  assert.equal(made, store.state.environments[1].vars);
  assert.equal(variableRowsOf('gone'), null);
  assert.deepEqual(announcements(() => variableRowEdits('gone').add([])), []);
});
