import { test } from 'node:test';
import assert from 'node:assert/strict';
import { errorText } from '../../ui/js/core/error-text.js';

const hostile = { get message() { throw new Error('no'); }, toString() { throw new Error('no'); } };

// What was thrown or rejected, and the text shown for it.
const cases = [
  ['the host\'s plain string', 'Permission denied (os error 13)', 'Permission denied (os error 13)'],
  ['an error of the engine', new RangeError('Maximum call stack size exceeded.'), 'Maximum call stack size exceeded.'],
  ['a message that is no string', { message: 42 }, '42'],
  ['a value without a message', 7, '7'],
  ['nothing at all', undefined, 'undefined'],
  ['a value that fails to be read', hostile, 'Unknown error'],
];

test('the text of a failed call, whatever was thrown', () => {
  for (const [name, error, text] of cases) assert.equal(errorText(error), text, name);
  assert.equal(errorText(hostile, 'The file could not be read.'), 'The file could not be read.');
});
