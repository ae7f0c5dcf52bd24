import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createEventStreamParser, jsonData } from '../../ui/js/core/event-stream.js';

const message = (data, id = '', type = 'message') => ({ type, id, data });

function parseAll(pieces) {
  const parser = createEventStreamParser();
  return pieces.flatMap((piece) => parser.push(piece));
}

// Each case's text gives the same events whole, cut at any one place, and one character at a
// time: a piece may end anywhere, inside a CRLF or between the halves of a surrogate pair.
const cases = [
  { name: 'one event, LF line ends', text: 'data: hello\n\n', events: [message('hello')] },
  { name: 'CRLF line ends', text: 'data: a\r\n\r\ndata: b\r\n\r\n', events: [message('a'), message('b')] },
  { name: 'CR line ends', text: 'data: a\r\rdata: b\r\r', events: [message('a'), message('b')] },
  { name: 'line ends mixed', text: 'data: a\r\ndata: b\rdata: c\n\n', events: [message('a\nb\nc')] },
  { name: 'data lines joined with line feeds', text: 'data: one\ndata:two\ndata:  three\n\n', events: [message('one\ntwo\n three')] },
  { name: 'an empty data line adds a line', text: 'data\ndata\n\n', events: [message('\n')] },
  { name: 'event names and ids', text: 'event: tick\nid: 7\ndata: {"n":1}\n\ndata: plain\n\n', events: [message('{"n":1}', '7', 'tick'), message('plain', '7')] },
  { name: 'the name is for one event only', text: 'event: a\ndata: 1\n\ndata: 2\n\n', events: [message('1', '', 'a'), message('2')] },
  { name: 'an empty id clears the last one', text: 'id: 1\ndata: a\n\nid\ndata: b\n\n', events: [message('a', '1'), message('b', '')] },
  { name: 'an id holding NUL is ignored', text: 'id: 1\ndata: a\n\nid: 2\0x\ndata: b\n\n', events: [message('a', '1'), message('b', '1')] },
  { name: 'comments ignored', text: ': keep-alive\n:\ndata: x\n: between\n\n', events: [message('x')] },
  { name: 'retry and unknown fields ignored', text: 'retry: 10\nfoo: bar\ndata: x\n\n', events: [message('x')] },
  { name: 'only one space after the colon is dropped', text: 'data:  two\n\n', events: [message(' two')] },
  { name: 'fields are case-sensitive', text: 'Data: x\nDATA: y\n\n', events: [] },
  { name: 'a blank line without data dispatches nothing', text: 'event: x\n\n\n\nid: 3\n\ndata: y\n\n', events: [message('y', '3')] },
  { name: 'a leading BOM is dropped', text: '\uFEFFdata: x\n\n', events: [message('x')] },
  { name: 'a BOM after the start is content', text: 'data: \uFEFFx\n\n', events: [message('\uFEFFx')] },
  { name: 'an event not closed by a blank line is not dispatched', text: 'data: a\n\ndata: b\n', events: [message('a')] },
  { name: 'a line without its end is not read', text: 'data: a\n\ndata: b', events: [message('a')] },
  { name: 'non-ASCII and astral characters', text: 'data: café 😀\n\n', events: [message('café 😀')] },
];

test('event-stream cases, whole, cut once anywhere and character by character', () => {
  for (const { name, text, events } of cases) {
    assert.deepEqual(parseAll([text]), events, `${name}: whole`);
    for (let cut = 0; cut <= text.length; cut += 1) {
      assert.deepEqual(parseAll([text.slice(0, cut), text.slice(cut)]), events, `${name}: cut at ${cut}`);
    }
    assert.deepEqual(parseAll(text.split('')), events, `${name}: by character`);
  }
});

test('a CR at the end of a piece ends its line at once, and the LF opening the next is its pair', () => {
  const parser = createEventStreamParser();
  assert.deepEqual(parser.push('data: a\r'), []);
  assert.deepEqual(parser.push('\r'), [message('a')], 'the second CR is the blank line');
  assert.deepEqual(parser.push('\ndata: b\n\n'), [message('b')], 'the LF after the second CR is its pair');
  const pair = createEventStreamParser();
  assert.deepEqual(pair.push('data: a\r'), []);
  assert.deepEqual(pair.push('\n'), [], 'the LF completes the CRLF, no blank line');
  assert.deepEqual(pair.push('\r\n'), [message('a')]);
});

test('only the first piece may carry the BOM that is dropped, even after empty pieces', () => {
  assert.deepEqual(parseAll(['', '\uFEFFdata: x\n\n']), [message('x')]);
  assert.deepEqual(parseAll(['data: x\n\n', '\uFEFFdata: y\n\n']), [message('x')], 'a later BOM starts an unknown field');
});

test('JSON data is recognised as an object or array only', () => {
  const cases = [
    ['{"a":1}', { a: 1 }],
    [' [1,2]', [1, 2]],
    ['{"a":', null],
    ['42', null],
    ['"text"', null],
    ['hello', null],
    ['', null],
  ];
  for (const [data, json] of cases) assert.deepEqual(jsonData(data), json, data);
});
