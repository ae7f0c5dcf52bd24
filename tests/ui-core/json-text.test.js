import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseJson, prettyJson, ExactNumber } from '../../ui/js/core/json-text.js';

test('a number a double cannot hold is read exactly, however it is written; others stay plain numbers', () => {
  const exact = ['12345678901234567890', '9007199254740993', '1234567890123456.7', '0.30000000000000000001',
    '1e400', '1E+400', '-1e-0400', '2.5e00308'];
  for (const text of exact) {
    const list = parseJson(`[${text}]`);
    assert.ok(list[0] instanceof ExactNumber, text);
    assert.equal(prettyJson(list), `[\n  ${text}\n]`, text);
  }
  const plain = [['123456789012345', 123456789012345], ['1e99', 1e99], ['1.5e-07', 1.5e-7], ['0.1', 0.1]];
  for (const [text, number] of plain) assert.deepEqual(parseJson(`{"n":${text},"s":"1e400 12345678901234567"}`), { n: number, s: '1e400 12345678901234567' }, text);
});
