import { test } from 'node:test';
import assert from 'node:assert/strict';
import { invalidUtf8Offset, decodeUtf8 } from '../../ui/js/core/utf8.js';

// Bytes, and the offset of the first that starts no well-formed UTF-8 sequence (-1: none).
const offsetCases = [
  ['ASCII and the smallest and largest of each length', [0x41, 0xc2, 0x80, 0xdf, 0xbf, 0xe0, 0xa0, 0x80, 0xef, 0xbf, 0xbf, 0xf0, 0x90, 0x80, 0x80, 0xf4, 0x8f, 0xbf, 0xbf], -1],
  ['a Latin-1 é', [0x43, 0x61, 0x66, 0xe9, 0x2d], 3],
  ['an overlong two-byte form', [0x41, 0xc0, 0x80], 1],
  ['an overlong three-byte form', [0xe0, 0x9f, 0xbf], 0],
  ['a surrogate', [0x41, 0x42, 0xed, 0xa0, 0x80], 2],
  ['beyond U+10FFFF', [0xf4, 0x90, 0x80, 0x80], 0],
  ['a lead byte no sequence has', [0xf5, 0x80, 0x80, 0x80], 0],
  ['a continuation byte alone', [0x41, 0x80], 1],
  ['a sequence cut short by the end', [0x41, 0xe2, 0x82], 1],
  ['a sequence cut short by ASCII', [0xf0, 0x9f, 0x98, 0x41], 0],
];

test('the first byte that is not UTF-8', () => {
  for (const [name, bytes, offset] of offsetCases) assert.equal(invalidUtf8Offset(Uint8Array.from(bytes)), offset, name);
});

test('decoding: UTF-8 without its byte-order mark, or the byte and line that are not UTF-8', () => {
  const bom = [0xef, 0xbb, 0xbf];
  assert.deepEqual(decodeUtf8(Uint8Array.from([...bom, ...Buffer.from('{"n":"Café 😀"}')])), { text: '{"n":"Café 😀"}' });
  assert.deepEqual(decodeUtf8(Buffer.from('{\n  "name": "Café"\n}', 'latin1')), { error: 'byte 0xE9 on line 2 cannot be read as UTF-8' });
});
