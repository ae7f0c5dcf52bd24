import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseJsonPath, selectJsonPath } from '../../ui/js/core/json-path.js';
import { parseJson } from '../../ui/js/core/json-text.js';

const DOCUMENT = parseJson(`{
  "a": { "b": 1, "odd key": "spaced", "it's": "quoted", "null": null },
  "items": [ { "id": 10, "tags": ["x"] }, { "id": 20 }, { "name": "no id" } ],
  "big": 12345678901234567890,
  "$weird": true,
  "empty": []
}`);

// What the path reaches, as JSON text of each value (numbers exactly as written).
function reach(path) {
  const parsed = parseJsonPath(path);
  if (parsed.error) return { error: parsed.error };
  const { values, wildcard } = selectJsonPath(DOCUMENT, parsed.steps);
  return { values: values.map((value) => (value?.text ?? JSON.stringify(value))), wildcard };
}

const cases = [
  { path: '$.a.b', values: ['1'] },
  { path: '  $.a.b  ', values: ['1'], note: 'white space around the path' },
  { path: "$.a['odd key']", values: ['"spaced"'] },
  { path: '$["a"]["odd key"]', values: ['"spaced"'] },
  { path: "$.a['it\\'s']", values: ['"quoted"'], note: 'an escaped quote inside quotes' },
  { path: '$.a.null', values: ['null'], note: 'a member whose value is null is there' },
  { path: '$.items[0].id', values: ['10'] },
  { path: '$.items[1].id', values: ['20'] },
  { path: '$.items[3].id', values: [], note: 'past the end' },
  { path: '$.items[2].id', values: [], note: 'a missing member' },
  { path: '$.items[*].id', values: ['10', '20'], wildcard: true },
  { path: '$.items.*.id', values: ['10', '20'], wildcard: true },
  { path: '$.a.*', values: ['1', '"spaced"', '"quoted"', 'null'], wildcard: true },
  { path: '$.empty[*]', values: [], wildcard: true },
  { path: '$.items[0].tags[0]', values: ['"x"'] },
  { path: '$.big', values: ['12345678901234567890'], note: 'a big number kept exactly' },
  { path: '$.big.text', values: [], note: 'an exact number has no members' },
  { path: '$.big[*]', values: [], wildcard: true },
  { path: '$.a[0]', values: [], note: 'an index into an object' },
  { path: '$.items.id', values: [], note: 'a member of an array' },
  { path: '$.$weird', values: ['true'] },
  { path: '$.a.constructor', values: [], note: 'no inherited members' },
  { path: '$.a.toString', values: [] },
];

test('paths reach the values they name and nothing else', () => {
  for (const { path, values, wildcard = false, note = '' } of cases) {
    assert.deepEqual(reach(path), { values, wildcard }, `${path} ${note}`);
  }
  const whole = parseJsonPath('$');
  assert.deepEqual(selectJsonPath(DOCUMENT, whole.steps).values, [DOCUMENT]);
});

const refused = [
  { path: '', error: /starts with \$/ },
  { path: 'a.b', error: /starts with \$/ },
  { path: '$.', error: /no member name/ },
  { path: '$..a', error: /no member name/ },
  { path: "$['open", error: /unclosed/ },
  { path: "$['a'", error: /unclosed/ },
  { path: '$[-1]', error: /unexpected/ },
  { path: '$[0:2]', error: /unexpected/ },
  { path: '$[?(@.id)]', error: /unexpected/ },
  { path: '$.a b', error: /unexpected " "/ },
];

test('paths outside the subset are refused with where they go wrong', () => {
  for (const { path, error } of refused) {
    assert.match(parseJsonPath(path).error ?? '', error, path);
  }
});
