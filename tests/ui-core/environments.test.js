import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  newEnvironmentRecord, renamedName, cardStartsOpen, namedVarCount, varCountLabel,
} from '../../ui/js/core/environments.js';

test('a new environment has the given id and name, no variables, members in file order', () => {
  assert.deepEqual(Object.entries(newEnvironmentRecord('x1', 'Dev')), [['id', 'x1'], ['name', 'Dev'], ['vars', []]]);
});

test('rename: the trimmed text, unless it is empty or the current name', () => {
  const cases = [
    { current: 'Local', typed: 'Staging', expect: 'Staging' },
    { current: 'Local', typed: '  Staging  ', expect: 'Staging' },
    { current: 'Local', typed: 'Local', expect: null },
    { current: 'Local', typed: '  Local ', expect: null },
    { current: 'Local', typed: '', expect: null },
    { current: 'Local', typed: ' \t ', expect: null },
    { current: 'Local', typed: 'local', expect: 'local' },
    { current: 'Local', typed: undefined, expect: null },
  ];
  for (const { current, typed, expect } of cases) {
    assert.equal(renamedName(current, typed), expect, JSON.stringify(typed));
  }
});

test('a card starts open when its environment is active or the only one', () => {
  const a = { id: 'a' };
  const b = { id: 'b' };
  const cases = [
    { workspace: { environments: [a, b], activeEnvId: 'b' }, open: [false, true] },
    { workspace: { environments: [a, b], activeEnvId: null }, open: [false, false] },
    { workspace: { environments: [a], activeEnvId: null }, open: [true] },
    { workspace: { environments: [a], activeEnvId: 'gone' }, open: [true] },
  ];
  for (const { workspace, open } of cases) {
    assert.deepEqual(workspace.environments.map((env) => cardStartsOpen(workspace, env)), open, JSON.stringify(workspace));
  }
});

test('the variable count counts rows with a name, and reads "1 var", "N vars" or nothing', () => {
  const row = (k, extra = {}) => ({ k, v: 'x', ...extra });
  const cases = [
    { vars: [], count: 0, label: '' },
    { vars: [row('')], count: 0, label: '' },
    { vars: [row('a')], count: 1, label: '1 var' },
    { vars: [row('a'), row('')], count: 1, label: '1 var' },
    { vars: [row('a'), row('b')], count: 2, label: '2 vars' },
    { vars: [row('a'), row(' '), row('c', { enabled: false })], count: 3, label: '3 vars' },
    { vars: [{ v: 'no name' }, null, row('a')], count: 1, label: '1 var' },
    { vars: undefined, count: 0, label: '' },
  ];
  for (const { vars, count, label } of cases) {
    assert.equal(namedVarCount(vars), count, JSON.stringify(vars));
    assert.equal(varCountLabel(vars), label, JSON.stringify(vars));
  }
});
