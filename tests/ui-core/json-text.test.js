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

// Long pieces beside a number that sends the text to the exact reader. A pattern over a whole
// string fails in the app's engine from about a megabyte and in node's from about ten; a
// pattern trimming the zeros of a long fraction takes time growing with the square of its length.
const LONG = 10_000_000;
const longCases = [
  { name: 'a string of ten megabytes', piece: `"${'a'.repeat(LONG)}"` },
  { name: 'a string of escaped quotes and backslashes', piece: `"${'\\"x\\\\'.repeat(LONG / 8)}"` },
  { name: 'a fraction of a million digits', piece: `1.${'0'.repeat(1_000_000)}1` },
  { name: 'an exponent of a hundred thousand digits', piece: `1e-${'9'.repeat(100_000)}` },
];

// The fraction's case ran for over two minutes at a fifth of this length.
for (const { name, piece } of longCases) {
  test(`the exact reader reads what the fast reader reads: ${name}`, () => {
    const text = `{"long": ${piece}, "n": 12345678901234567890}`;
    const value = parseJson(text);
    const expected = JSON.parse(text).long;
    if (typeof expected === 'number') {
      assert.ok(value.long instanceof ExactNumber, name);
      assert.equal(value.long.text, piece, name);
    } else {
      assert.equal(value.long, expected, name);
    }
    assert.ok(value.n instanceof ExactNumber, name);
    assert.equal(value.n.text, '12345678901234567890', name);
  });
}
