import { test } from 'node:test';
import assert from 'node:assert/strict';
import { JsonLines } from '../../ui/js/core/json-lines.js';
import { parseJson, prettyJson } from '../../ui/js/core/json-text.js';

// The index built in steps of `budget` characters, then every line written out.
function written(text, budget = 7) {
  const index = new JsonLines(text);
  let state = 'more';
  for (let turn = 0; state === 'more'; turn += 1) {
    assert.ok(turn <= text.length + 1, 'the pass ends');
    state = index.advance(budget);
  }
  return { state, text: state === 'done' ? index.lines(0, index.count) : null };
}

const parsePath = (text) => prettyJson(parseJson(text));

const WRITTEN_ALIKE = [
  '{"a:b": "x: <y>", "n": -1.50e3, "t": true, "z": null, "l": [1,"\\u0041", {"deep": [false]}]}',
  '{"id": 12345678901234567890, "s": "line\\nbreak \\"quoted\\": yes", "tiny": 1e-400, "big": 1E400}',
  '42', '"just a string"', '[]', '{}', ' \n\t[ ]\r\n', 'null', '-0', '0.10', '1e2', '-1.5E+3',
  '[{}, [], {"a": []}, [[]], [{"b": {}}]]',
  '{"slash": "a\\/b", "ctl": "\\u0001\\b\\f", "uni": "\\u00e9\\u20ac", "pair": "\\ud83d\\ude00", "lone": "\\ud800", "raw": "é😀\u2028"}',
  '{"__proto__": {"x": 1}, "constructor": 2}',
  '{"0": "a", "1": "b", "7": "c", "name": "d"}',
  '{"4294967294": 1, "4294967295": 2, "01": 3}',
  '[0.1000000000000000055511151231257827, 123456789012345.6, 9007199254740993, 100000000000000000000000]',
  '{"a":{"b":{"c":{"d":[1,{"e":[[2,3],[]]}]}}},"f":"g"}',
];

test('pretty lines made from the index are the parse path\'s lines, whatever the steps', () => {
  for (const text of WRITTEN_ALIKE) {
    for (const budget of [1, 5, 1000]) assert.deepEqual(written(text, budget), { state: 'done', text: parsePath(text) }, `${text} by ${budget}`);
  }
});

test('random JSON in random spacing is written as the parse path writes it', () => {
  let seed = 7;
  const random = () => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed / 2147483648;
  };
  const pick = (items) => items[Math.floor(random() * items.length)];
  const space = () => pick(['', '', ' ', '\n  ', '\t', '\r\n']);
  const scalar = () => pick(['true', 'false', 'null', '0', '-12.5e-3', '1E+2', '"x"', '"a\\"b"', '"\\u00fc"', '12345678901234567890', '""']);
  const value = (depth) => {
    if (depth > 4 || random() < 0.4) return scalar();
    const count = Math.floor(random() * 4);
    if (random() < 0.5) return `[${space()}${Array.from({ length: count }, () => `${space()}${value(depth + 1)}${space()}`).join(',')}]`;
    const name = (idx) => pick([`k${idx}`, 'dup', 'dup', '0', '7', '12', `${idx}`, '\\u0031']);
    const members = Array.from({ length: count }, (_, idx) => `${space()}"${name(idx)}"${space()}:${space()}${value(depth + 1)}${space()}`);
    return `{${space()}${members.join(',')}}`;
  };
  for (let round = 0; round < 500; round += 1) {
    const text = `${space()}${value(0)}${space()}`;
    assert.deepEqual(written(text, 1 + Math.floor(random() * 20)), { state: 'done', text: parsePath(text) }, text);
  }
});

test('a text that is not JSON is told apart, exactly where the engine\'s parser refuses it', () => {
  const notJson = ['', '  ', '[1,]', '{"a":1,}', '{"a" 1}', '{a:1}', "{'a':1}", '[1 2]', '01', '1.', '.5', '+1', '-', '1e', '1e+',
    'NaN', 'tru', 'nul', '"open', '"tab\there"', '"bad \\x escape"', '"\\u12G4"', '[1]]', '[1', '{"a":1', '1 2', '\ufeff1', '{"a":1}}', '[}', '{]'];
  for (const text of notJson) {
    assert.throws(() => JSON.parse(text), `${JSON.stringify(text)} is not JSON`);
    assert.deepEqual(written(text), { state: 'invalid', text: null }, JSON.stringify(text));
  }
});

test('members are put where the parse path puts them: a name given again, array indices first', () => {
  const moved = [
    '{"a": 1, "a": 2}',
    '{"a": {"x": 1, "y": [2, {"z": 3}], "x": {"w": [4]}}, "b": 5}',
    '{"same": 1, "\\u0073ame": 2, "other": 3}',
    '{"b": 1, "1": 2}',
    '{"2": 1, "1": 2, "b": {"10": 0, "9": [1, 2]}, "0": []}',
    '[{"k": 1}, {"name": 1, "0": 2}, {"x": {}, "x": []}]',
    '{"4294967295": 1, "4294967294": 2}',
    '{"01": 1, "1": 2, "1\\u0032": 3}',
    '{"a": 1, "b": 2, "a": 3, "c": 4, "b": 5, "1": 6}',
  ];
  for (const text of moved) {
    for (const budget of [1, 3, 1000]) assert.deepEqual(written(text, budget), { state: 'done', text: parsePath(text) }, `${text} by ${budget}`);
  }
});

test('a text nested deeper than the index holds is told apart', () => {
  // Written out, such texts would be gigabytes of indentation: only the pass is run.
  const passOver = (depth) => new JsonLines(`${'['.repeat(depth)}${']'.repeat(depth)}`).advance(1_000_000);
  assert.deepEqual([passOver(40000), passOver(30000)], ['deep', 'done']);
});

test('lines can be written while the pass goes on, all but the one it stopped in', () => {
  const text = '[{"a": 1}, {"b": [2, 3]}, "end"]';
  const whole = parsePath(text).split('\n');
  const index = new JsonLines(text);
  index.advance(12);
  assert.equal(index.state, 'more');
  assert.ok(index.count > 0 && index.count < whole.length, `${index.count} lines`);
  assert.equal(index.lines(0, index.count), whole.slice(0, index.count).join('\n'));
});
