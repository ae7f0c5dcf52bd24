import { test } from 'node:test';
import assert from 'node:assert/strict';
import { jsonProblem, formatJsonBody } from '../../ui/js/core/json-check.js';

// Broken bodies: the text, where the fault is underlined (from, to), and what the message says.
const faults = [
  ['{"a": 1,}', 8, 9, /trailing comma.*'}'/],
  ['[1, 2, ]', 7, 8, /trailing comma.*']'/],
  ['{"a" 1}', 5, 6, /Expected ':' after the member name, found '1'/],
  ['{"a": 1 "b": 2}', 8, 9, /Expected ',' or '}' after a member, found '"'/],
  ['[1 2]', 3, 4, /Expected ',' or ']' after an element, found '2'/],
  ['{a: 1}', 1, 2, /member name in double quotes, found 'a'/],
  ['{"a": tru}', 6, 7, /Unexpected 't': a value was expected/],
  ['{"a": "x\\q"}', 8, 10, /Bad escape \\q/],
  ['{"a": "\\u12G4"}', 7, 9, /four hex digits/],
  ['{"a": "one\ntwo"}', 6, 10, /Unterminated string: a line break/],
  ['{"a": "tab\there"}', 10, 11, /control character U\+0009/],
  ['{"a": "open', 6, 11, /^Unterminated string$/],
  ['[01]', 2, 3, /leading zeros/],
  ['[-]', 1, 2, /Bad number/],
  ['[1.]', 1, 2, /Bad number/],
  ['{"a": 1}}', 8, 9, /Unexpected '}' after the JSON value/],
  ['{"a": [1, 2}', 11, 12, /Expected ',' or ']'/],
  ['{"a": 1', 7, 7, /Expected ',' or '}' after a member, found the end of the text/],
  ['', null],
  ['   \n ', null],
  ['{"id": {{id}}, "name": "{{first}} {{last}}", "list": [{{a}}, {{b-2}}]}', null],
  ['{{body}}', null],
  ['{"id": {{ id }}}', 8, 9, /member name in double quotes, found '\{'/],
  ['{"id": {{}}}', 8, 9, /member name in double quotes, found '\{'/],
  ['{"big": 12345678901234567890, "tiny": 1e-400, "huge": -1E+400}', null],
];

test('a broken JSON body: the first fault at its place with what is wrong; variable tokens are values', () => {
  for (const [text, from, to, message] of faults) {
    const problem = jsonProblem(text);
    if (from === null) {
      assert.equal(problem, null, text);
      continue;
    }
    assert.deepEqual([problem.from, problem.to], [from, to], `${JSON.stringify(text)}: ${problem.message}`);
    assert.match(problem.message, message, text);
  }
});

test('every body the engine parses is JSON here too, and the other way round', () => {
  const samples = ['0', '-0.5e+3', '"\\u00e9\\n\\"\\/"', 'true', 'null', '[]', '{}', '[[[]]]', '{"a":{"b":[1,{"c":null}]}}',
    '[1,]', '{"a":1,}', '01', '1.e3', '.5', '+1', '"\\x"', '[1 2]', '{"a"}', 'nul', '[', '{"a":1}x', '"a\u0001"', '\t[ 1 ,\r\n 2 ]  '];
  for (const text of samples) {
    let parsed = true;
    try {
      JSON.parse(text);
    } catch {
      parsed = false;
    }
    assert.equal(jsonProblem(text) === null, parsed, text);
  }
});

test('Format indents with two spaces and keeps numbers, escapes and repeated names as typed', () => {
  const ordinary = ['{"a":1,"b":[true,false,null],"c":{"d":"x y"},"e":[],"f":{}}', '[ [ ], { }, [ 1 , [ 2 ] ] ]', '"solo"', '{"nested":[{"x":[{"y":{}}]}]}'];
  for (const text of ordinary) assert.equal(formatJsonBody(text).text, JSON.stringify(JSON.parse(text), null, 2), text);
  const kept = formatJsonBody('{"n":12345678901234567890,"f":1.50,"e":1E400,"s":"\\u00e9","k":1,"k":2,"id":{{id}}}');
  assert.equal(kept.text, [
    '{', '  "n": 12345678901234567890,', '  "f": 1.50,', '  "e": 1E400,', '  "s": "\\u00e9",', '  "k": 1,', '  "k": 2,', '  "id": {{id}}', '}',
  ].join('\n'));
  assert.equal(formatJsonBody(kept.text).text, kept.text, 'formatting twice changes nothing');
  assert.deepEqual(formatJsonBody('{"a": [1,}'), { problem: { from: 9, to: 10, message: "Unexpected '}': a value was expected" } });
  assert.deepEqual(formatJsonBody('  '), { text: '  ' }, 'an empty body stays as it is');
});

test('a body of a megabyte is checked and formatted whole', () => {
  const members = Array.from({ length: 20000 }, (_, index) => `"key${index}":{"n":12345678901234567890${index},"s":"${'x'.repeat(20)}"}`);
  const text = `{${members.join(',')}}`;
  assert.ok(text.length > 1_000_000);
  assert.equal(jsonProblem(text), null);
  const formatted = formatJsonBody(text).text;
  assert.equal(formatted.split('\n').length, 20000 * 4 + 2);
  const broken = `${text.slice(0, -1)},}`;
  assert.equal(jsonProblem(broken).from, broken.length - 1);
});
