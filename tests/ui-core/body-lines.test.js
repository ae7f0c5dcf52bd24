import { test } from 'node:test';
import assert from 'node:assert/strict';
import { lineStartsOf, lineOfOffset, TextLines, findInLines, drawnPart } from '../../ui/js/core/body-lines.js';
import { JsonLines } from '../../ui/js/core/json-lines.js';
import { highlightJsonText } from '../../ui/js/core/highlight.js';
import { parseJson, prettyJson } from '../../ui/js/core/json-text.js';

const BODIES = [
  '{"a:b": "x: <y>", "n": -1.50e3, "t": true, "z": null, "l": [1,"\\u0041", {"deep": [false]}]}',
  '{"id": 12345678901234567890, "s": "line\\nbreak \\"quoted\\": yes"}',
  '42',
  '"just a string"',
  '[]',
];

test('a body drawn line by line is coloured exactly as the parse path\'s pretty text is', () => {
  for (const body of BODIES) {
    const index = new JsonLines(body);
    assert.equal(index.advance(body.length), 'done');
    const byLine = Array.from({ length: index.count }, (_, idx) => highlightJsonText(index.line(idx))).join('\n');
    assert.equal(byLine, highlightJsonText(prettyJson(parseJson(body))), body);
  }
});

test('text read line by line as it came; offsets to lines', () => {
  const text = new TextLines('plain\n\nthree\n');
  assert.deepEqual([text.json, text.count, [...text.lineStarts], text.line(1), text.line(3)], [false, 4, [0, 6, 7, 13], '', '']);
  assert.deepEqual([text.lines(0, 3), text.lines(1, 4), text.lines(2, 2)], ['plain\n\nthree', '\nthree\n', '']);
  assert.deepEqual([0, 5, 6, 7, 12, 13].map((offset) => lineOfOffset(text.lineStarts, offset)), [0, 0, 1, 2, 2, 3]);
  assert.deepEqual([...lineStartsOf('')], [0]);
  // More lines than the first guess holds: the starts grow and stay in order.
  assert.deepEqual([...lineStartsOf('\n'.repeat(100))], Array.from({ length: 101 }, (_, idx) => idx));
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
