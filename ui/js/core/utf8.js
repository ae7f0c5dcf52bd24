// Reading bytes as UTF-8 text without guessing: bytes that are not UTF-8 are found and named,
// never replaced in silence.

// The lowest and highest second byte each lead byte allows (the Unicode Standard's table of
// well-formed sequences); the bytes after the second are always 0x80 to 0xBF.
function sequenceOf(lead) {
  if (lead < 0x80) return { length: 1 };
  if (lead >= 0xc2 && lead <= 0xdf) return { length: 2, low: 0x80, high: 0xbf };
  if (lead === 0xe0) return { length: 3, low: 0xa0, high: 0xbf };
  if (lead === 0xed) return { length: 3, low: 0x80, high: 0x9f };
  if (lead >= 0xe1 && lead <= 0xef) return { length: 3, low: 0x80, high: 0xbf };
  if (lead === 0xf0) return { length: 4, low: 0x90, high: 0xbf };
  if (lead === 0xf4) return { length: 4, low: 0x80, high: 0x8f };
  if (lead >= 0xf1 && lead <= 0xf3) return { length: 4, low: 0x80, high: 0xbf };
  return null;
}

// The offset of the first byte that starts no well-formed sequence, or -1 when all is UTF-8.
export function invalidUtf8Offset(bytes) {
  let at = 0;
  while (at < bytes.length) {
    const sequence = sequenceOf(bytes[at]);
    if (!sequence) return at;
    for (let next = 1; next < sequence.length; next += 1) {
      const byte = bytes[at + next];
      const [low, high] = next === 1 ? [sequence.low, sequence.high] : [0x80, 0xbf];
      if (byte === undefined || byte < low || byte > high) return at;
    }
    at += sequence.length;
  }
  return -1;
}

function lineOf(bytes, offset) {
  let line = 1;
  for (let at = 0; at < offset; at += 1) if (bytes[at] === 0x0a) line += 1;
  return line;
}

const hex = (byte) => `0x${byte.toString(16).toUpperCase().padStart(2, '0')}`;

// { text } without a leading byte-order mark, or { error } naming the first byte that is not
// UTF-8 and its line.
export function decodeUtf8(bytes) {
  const offset = invalidUtf8Offset(bytes);
  if (offset < 0) return { text: new TextDecoder('utf-8').decode(bytes) };
  return { error: `byte ${hex(bytes[offset])} on line ${lineOf(bytes, offset)} cannot be read as UTF-8` };
}
