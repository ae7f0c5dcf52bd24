import { test } from 'node:test';
import assert from 'node:assert/strict';
import { bodyLines, prettyBody, leadingLines, lineAt, lineOfOffset, findAll, lineStartsOf } from '../../ui/js/core/body-lines.js';
import { highlightJsonText, syntaxHighlight } from '../../ui/js/core/highlight.js';
import { parseJson, prettyJson } from '../../ui/js/core/json-text.js';

const BODIES = [
  '{"a:b": "x: <y>", "n": -1.50e3, "t": true, "z": null, "l": [1,"\\u0041", {"deep": [false]}]}',
  '{"id": 12345678901234567890, "s": "line\\nbreak \\"quoted\\": yes"}',
  '42',
  '"just a string"',
  '[]',
];

test('a body drawn line by line is coloured exactly as the whole', () => {
  for (const body of BODIES) {
    const lines = bodyLines(body);
    assert.equal(lines.json, true, body);
    const byLine = Array.from(lines.lineStarts, (_, idx) => highlightJsonText(lineAt(lines, idx))).join('\n');
    assert.equal(byLine, syntaxHighlight(parseJson(body)), body);
  }
});

test('lines of a body: pretty JSON with its numbers kept, or the text itself; offsets to lines', () => {
  const json = bodyLines('{"id":12345678901234567890}');
  assert.deepEqual([json.text, json.json, [...json.lineStarts]], ['{\n  "id": 12345678901234567890\n}', true, [0, 2, 31]]);
  const text = bodyLines('plain\n\nthree\n');
  assert.deepEqual([text.json, [...text.lineStarts], lineAt(text, 1), lineAt(text, 3)], [false, [0, 6, 7, 13], '', '']);
  assert.deepEqual([0, 5, 6, 7, 12, 13].map((offset) => lineOfOffset(text, offset)), [0, 0, 1, 2, 2, 3]);
  assert.deepEqual([...lineStartsOf('')], [0]);
  // More lines than the first guess holds: the starts grow and stay in order.
  assert.deepEqual([...lineStartsOf('\n'.repeat(100))], Array.from({ length: 101 }, (_, idx) => idx));
  assert.equal(bodyLines(prettyJson(parseJson('[1]'))).text, '[\n  1\n]');
});

test('finding text: every place, letter case ignored, the query taken literally', () => {
  assert.deepEqual(findAll('Alpha alpha ALPHA', 'alpha'), { offsets: [0, 6, 12], more: false });
  assert.deepEqual(findAll('a.b axb', 'a.b'), { offsets: [0], more: false });
  assert.deepEqual(findAll('anything', ''), { offsets: [], more: false });
  const many = findAll('x'.repeat(100_001), 'x');
  assert.deepEqual([many.offsets.length, many.more], [100_000, true]);
});

test('the first screen ahead of the whole: its lines are the whole one\'s first lines', () => {
  const pretty = prettyBody('[1,{"a":"x\\ny"},[true,null],"end"]');
  const whole = bodyLines('[1,{"a":"x\\ny"},[true,null],"end"]');
  for (const count of [1, 3, whole.lineStarts.length, whole.lineStarts.length + 5]) {
    const first = leadingLines(pretty, count);
    const shown = Math.min(count, whole.lineStarts.length);
    assert.equal(first.json, true);
    assert.deepEqual(Array.from(first.lineStarts, (_, idx) => lineAt(first, idx)), Array.from({ length: shown }, (_, idx) => lineAt(whole, idx)), `${count} lines`);
  }
  assert.deepEqual(leadingLines(prettyBody('not json\nat all'), 1), { text: 'not json', json: false, lineStarts: Uint32Array.of(0) });
});
