import { test } from 'node:test';
import assert from 'node:assert/strict';
import { isMethodName, methodCapitals } from '../../ui/js/core/methods.js';

test('a method name is an HTTP token: letters, digits and the token signs, nothing else', () => {
  const cases = [
    ['PROPFIND', true], ['purge', true], ['M-SEARCH', true], ["X!#$%&'*+-.^_`|~9", true],
    ['', false], ['GET ', false], ['BAD METHOD', false], ['GET/1', false], ['{{verb}}', false],
    ['A"B', false], ['DÉLÉTE', false], ['A:B', false], ['TAB\t', false], ['(GET)', false],
  ];
  for (const [text, valid] of cases) assert.equal(isMethodName(text), valid, JSON.stringify(text));
});

test('capitals: ASCII letters only, the length kept', () => {
  for (const [typed, shown] of [['propfind', 'PROPFIND'], ['m-search', 'M-SEARCH'], ['straße', 'STRAßE'], ['ok ', 'OK ']]) {
    assert.equal(methodCapitals(typed), shown);
    assert.equal(methodCapitals(typed).length, typed.length);
  }
});

