// Sizes of texts as sent and received: their UTF-8 byte length.

export function utf8Length(text) {
  let bytes = 0;
  for (let idx = 0; idx < text.length; idx += 1) {
    const unit = text.charCodeAt(idx);
    if (unit < 0x80) bytes += 1;
    else if (unit < 0x800) bytes += 2;
    else if (unit >= 0xd800 && unit <= 0xdbff && idx + 1 < text.length
      && text.charCodeAt(idx + 1) >= 0xdc00 && text.charCodeAt(idx + 1) <= 0xdfff) {
      bytes += 4;
      idx += 1;
    } else {
      bytes += 3; // a lone surrogate goes out as U+FFFD, three bytes too
    }
  }
  return bytes;
}

// A response body's size as shown: "512 B" below 1024 bytes, else KB with one decimal, halves up.
export function sizeLabel(text) {
  return byteSizeLabel(utf8Length(text ?? ''));
}

export function byteSizeLabel(bytes) {
  if (bytes < 1024) return `${bytes} B`;
  return `${(Math.round((bytes * 10) / 1024) / 10).toFixed(1)} KB`;
}

// A request body's size as logged: "57B".
export function bodySizeLabel(text) {
  return `${utf8Length(text)}B`;
}
