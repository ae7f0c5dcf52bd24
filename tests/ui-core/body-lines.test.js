import { test } from 'node:test';
import assert from 'node:assert/strict';
import { bodyLines, prettyBody, leadingLines, lineStartsOf, lineOfOffset, TextLines, findInLines, drawnPart } from '../../ui/js/core/body-lines.js';
import { JsonLines } from '../../ui/js/core/json-lines.js';
import { highlightJsonText, syntaxHighlight } from '../../ui/js/core/highlight.js';
import { parseJson, prettyJson } from '../../ui/js/core/json-text.js';

const BODIES = [
  '{"a:b": "x: <y>", "n": -1.50e3, "t": true, "z": null, "l": [1,"\\u0041", {"deep": [false]}]}',
  '{"id": 12345678901234567890, "s": "line\\nbreak \\"quoted\\": yes"}',
  '42',
  '"just a string"',
  '[]',
];

const lineAt = (lines, idx) => new TextLines(lines.text, lines).line(idx);

test('a body drawn line by line is coloured exactly as the whole, on both roads', () => {
  for (const body of BODIES) {
    const whole = bodyLines(body);
    const index = new JsonLines(body);
    assert.equal(index.advance(body.length), 'done');
    for (const lines of [new TextLines(whole.text, whole), index]) {
      assert.equal(lines.json, true, body);
      const byLine = Array.from({ length: lines.count }, (_, idx) => highlightJsonText(lines.line(idx))).join('\n');
      assert.equal(byLine, syntaxHighlight(parseJson(body)), body);
    }
  }
});

test('lines of a body: pretty JSON with its numbers kept, or the text itself; offsets to lines', () => {
  const json = bodyLines('{"id":12345678901234567890}');
  assert.deepEqual([json.text, json.json, [...json.lineStarts]], ['{\n  "id": 12345678901234567890\n}', true, [0, 2, 31]]);
  const text = bodyLines('plain\n\nthree\n');
  assert.deepEqual([text.json, [...text.lineStarts], lineAt(text, 1), lineAt(text, 3)], [false, [0, 6, 7, 13], '', '']);
  assert.deepEqual([0, 5, 6, 7, 12, 13].map((offset) => lineOfOffset(text.lineStarts, offset)), [0, 0, 1, 2, 2, 3]);
  const read = new TextLines('plain\n\nthree\n');
  assert.deepEqual([read.count, read.lines(0, 3), read.lines(1, 4), read.lines(2, 2)], [4, 'plain\n\nthree', '\nthree\n', '']);
  assert.deepEqual([...lineStartsOf('')], [0]);
  // More lines than the first guess holds: the starts grow and stay in order.
  assert.deepEqual([...lineStartsOf('\n'.repeat(100))], Array.from({ length: 101 }, (_, idx) => idx));
  assert.equal(bodyLines(prettyJson(parseJson('[1]'))).text, '[\n  1\n]');
});

test('finding text: every place in a range of lines, letter case ignored, the query taken literally', () => {
  const lines = new TextLines('Alpha alpha\nALPHA\na.b axb\nalpha');
  const found = (query, from = 0, to = lines.count) => findInLines(lines, query, from, to).map(({ line, column, length }) => [line, column, length]);
  assert.deepEqual(found('alpha'), [[0, 0, 5], [0, 6, 5], [1, 0, 5], [3, 0, 5]]);
  assert.deepEqual(found('alpha', 1, 3), [[1, 0, 5]]);
  assert.deepEqual(found('a.b'), [[2, 0, 3]]);
  assert.deepEqual([found(''), found('alpha', 2, 2)], [[], []]);
  // Pretty JSON is searched as it is shown: the space after a colon and the indent are there.
  const json = new JsonLines('{"id":7,"list":[{"id":8}]}');
  json.advance(100);
  assert.deepEqual(findInLines(json, '"id": 8', 0, json.count), [{ line: 4, column: 6, length: 7 }]);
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

test('a very long line is drawn in part: its start, or the part around a match beyond it', () => {
  const cases = [
    [50, null, { from: 0, to: 50 }],
    [1000, null, { from: 0, to: 100 }],
    [1000, { from: 10, to: 20 }, { from: 0, to: 100 }],
    [1000, { from: 500, to: 510 }, { from: 450, to: 550 }],
    [1000, { from: 990, to: 1000 }, { from: 900, to: 1000 }],
    [1000, { from: 95, to: 105 }, { from: 45, to: 145 }],
  ];
  for (const [length, match, part] of cases) assert.deepEqual(drawnPart(length, 100, match), part, `${length} ${JSON.stringify(match)}`);
  // The string cut at the end of the part is still coloured as one.
  assert.equal(highlightJsonText('  "image": "QUJD:'), '  <span class="json-key">&quot;image&quot;:</span> <span class="json-str">&quot;QUJD:</span>');
});
