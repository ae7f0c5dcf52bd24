// What the page's core takes from the web platform and a bare JavaScriptCore context lacks:
// UTF-8 text encoding, Base64, structuredClone for plain data, timers over the host's main
// loop. SharedArrayBuffer is only looked at (its prototype's getters) by the URL parser's
// type checks; the context has none, so a stand-in that nothing can be an instance of.
const REPLACEMENT = 0xfffd;

export class Utf8Encoder {
  get encoding() { return 'utf-8'; }

  encode(text = '') {
    const out = [];
    for (const char of String(text)) {
      let code = char.codePointAt(0);
      if (code >= 0xd800 && code <= 0xdfff) code = REPLACEMENT;
      if (code < 0x80) out.push(code);
      else if (code < 0x800) out.push(0xc0 | (code >> 6), 0x80 | (code & 0x3f));
      else if (code < 0x10000) out.push(0xe0 | (code >> 12), 0x80 | ((code >> 6) & 0x3f), 0x80 | (code & 0x3f));
      else out.push(0xf0 | (code >> 18), 0x80 | ((code >> 12) & 0x3f), 0x80 | ((code >> 6) & 0x3f), 0x80 | (code & 0x3f));
    }
    return new Uint8Array(out);
  }
}

// UTF-8 only (the one encoding the core asks for); a malformed sequence becomes U+FFFD.
export class Utf8Decoder {
  constructor(label = 'utf-8', { ignoreBOM = false } = {}) {
    if (!/^utf-?8$/i.test(String(label).trim())) throw new RangeError(`The encoding "${label}" is not supported here`);
    this.ignoreBOM = ignoreBOM;
  }

  get encoding() { return 'utf-8'; }

  decode(input = new Uint8Array(0)) {
    const bytes = input instanceof Uint8Array ? input : new Uint8Array(input.buffer ?? input, input.byteOffset ?? 0, input.byteLength);
    let text = '';
    let index = 0;
    while (index < bytes.length) {
      const lead = bytes[index];
      const need = lead < 0x80 ? 0 : lead >= 0xc2 && lead <= 0xdf ? 1 : lead >= 0xe0 && lead <= 0xef ? 2 : lead >= 0xf0 && lead <= 0xf4 ? 3 : -1;
      if (need < 0) {
        text += String.fromCodePoint(REPLACEMENT);
        index += 1;
        continue;
      }
      let code = need === 0 ? lead : lead & (0x3f >> need);
      let taken = 1;
      const lower = lead === 0xe0 ? 0xa0 : lead === 0xf0 ? 0x90 : 0x80;
      const upper = lead === 0xed ? 0x9f : lead === 0xf4 ? 0x8f : 0xbf;
      while (taken <= need) {
        const next = bytes[index + taken];
        const low = taken === 1 ? lower : 0x80;
        const high = taken === 1 ? upper : 0xbf;
        if (next === undefined || next < low || next > high) break;
        code = (code << 6) | (next & 0x3f);
        taken += 1;
      }
      if (taken <= need) {
        text += String.fromCodePoint(REPLACEMENT);
        index += Math.max(1, taken);
        continue;
      }
      text += String.fromCodePoint(code);
      index += taken;
    }
    return !this.ignoreBOM && text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
  }
}

const BASE64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';

export function btoaOf(binary) {
  const text = String(binary);
  let out = '';
  for (let index = 0; index < text.length; index += 3) {
    const codes = [0, 1, 2].map((offset) => text.charCodeAt(index + offset));
    if (codes.some((code) => code > 0xff)) throw new Error('btoa: a character is outside Latin-1');
    const [a, b, c] = codes;
    const bits = (a << 16) | ((b || 0) << 8) | (c || 0);
    out += BASE64[bits >> 18] + BASE64[(bits >> 12) & 63];
    out += Number.isNaN(b) ? '=' : BASE64[(bits >> 6) & 63];
    out += Number.isNaN(c) ? '=' : BASE64[bits & 63];
  }
  return out;
}

export function atobOf(encoded) {
  const text = String(encoded).replace(/[\t\n\f\r ]/g, '').replace(/={1,2}$/, '');
  if (/[^A-Za-z0-9+/]/.test(text) || text.length % 4 === 1) throw new Error('atob: not Base64');
  let out = '';
  let bits = 0;
  let count = 0;
  for (const char of text) {
    bits = (bits << 6) | BASE64.indexOf(char);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += String.fromCharCode((bits >> count) & 0xff);
    }
  }
  return out;
}

const define = (name, value) => {
  if (globalThis[name] === undefined) globalThis[name] = value;
};

define('TextEncoder', Utf8Encoder);
define('TextDecoder', Utf8Decoder);
define('btoa', btoaOf);
define('atob', atobOf);
// The core clones plain data only (workspaces, records): JSON is exact for it.
define('structuredClone', (value) => (value === undefined ? undefined : JSON.parse(JSON.stringify(value))));
define('SharedArrayBuffer', class SharedArrayBuffer {
  get byteLength() { return 0; }
  get growable() { return false; }
});
const host = globalThis.korvaneHost;
if (host) {
  define('setTimeout', (callback, ms = 0, ...args) => host.setTimeout(() => callback(...args), Number(ms) || 0));
}
