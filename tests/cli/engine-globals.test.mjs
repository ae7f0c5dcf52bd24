// The web platform pieces the runner's script brings into JavaScriptCore behave as the
// platform's own (node's here) on the texts the core hands them, malformed ones included.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Utf8Encoder, Utf8Decoder, btoaOf, atobOf } from '../../scripts/cli-runner/engine-globals.js';

const TEXTS = ['', 'plain', 'héllo €', 'emoji 😀 and 𝄞', 'lone \uD800 high', 'lone \uDC00 low', '\u0000\u007f\u0080\u07ff\u0800\uffff'];

test('UTF-8 encoding matches the platform, lone surrogates becoming U+FFFD', () => {
  for (const text of TEXTS) {
    assert.deepEqual(new Utf8Encoder().encode(text), new TextEncoder().encode(text), JSON.stringify(text));
  }
});

test('UTF-8 decoding matches the platform, malformed sequences included', () => {
  const BYTES = [
    ...TEXTS.map((text) => [...new TextEncoder().encode(text)]),
    [0xef, 0xbb, 0xbf, 0x41],
    [0xc3], [0xc3, 0x41], [0xe2, 0x82], [0xe2, 0x82, 0x41], [0xf0, 0x9f, 0x98], [0xff, 0xfe, 0x41],
    [0xc0, 0xaf], [0xe0, 0x80, 0xaf], [0xed, 0xa0, 0x80], [0xf4, 0x90, 0x80, 0x80], [0xf8, 0x88, 0x80, 0x80, 0x80],
    [0x80, 0xbf, 0x41],
  ];
  for (const bytes of BYTES) {
    for (const ignoreBOM of [false, true]) {
      const input = new Uint8Array(bytes);
      assert.equal(new Utf8Decoder('utf-8', { ignoreBOM }).decode(input), new TextDecoder('utf-8', { ignoreBOM }).decode(input), `${bytes} ${ignoreBOM}`);
    }
  }
  assert.throws(() => new Utf8Decoder('latin1'), RangeError);
});

test('Base64 both ways matches the platform; text outside Latin-1 and bad Base64 are refused', () => {
  for (const text of ['', 'a', 'ab', 'abc', 'ada:p@ss', '\u00ff\u0000\u0080 end']) {
    assert.equal(btoaOf(text), btoa(text), JSON.stringify(text));
    assert.equal(atobOf(btoa(text)), text, JSON.stringify(text));
  }
  assert.equal(atobOf('YW Jj\n'), atob('YW Jj\n'));
  assert.throws(() => btoaOf('€'));
  assert.throws(() => atobOf('a'));
  assert.throws(() => atobOf('ab$c'));
});
