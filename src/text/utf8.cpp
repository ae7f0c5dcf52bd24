/*
 * Checks UTF-8 strictly without decoding it. validUtf8Prefix skips ASCII in blocks and takes other
 * characters one at a time, asking utf8Lead for the length and the range of the first continuation
 * byte, and returns the start of the first sequence that is malformed or cut short.
 */
#include "text/utf8.h"

#include <cstdint>
#include <cstring>

namespace korvane {

Utf8Lead utf8Lead(unsigned char lead) {
  if (lead < 0x80) return {0, 0x80, 0xBF};
  // C0 and C1 are left out: they could only begin overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) return {1, 0x80, 0xBF};
  if (lead >= 0xE0 && lead <= 0xEF) {
    return {2, static_cast<unsigned char>(lead == 0xE0 ? 0xA0 : 0x80),
            static_cast<unsigned char>(lead == 0xED ? 0x9F : 0xBF)};
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    return {3, static_cast<unsigned char>(lead == 0xF0 ? 0x90 : 0x80),
            static_cast<unsigned char>(lead == 0xF4 ? 0x8F : 0xBF)};
  }
  return {-1, 0, 0};
}

std::size_t validUtf8Prefix(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t index = 0;
  while (index < size) {
    // Plain ASCII is by far the most common: take it eight bytes at a time.
    while (index + 8 <= size) {
      std::uint64_t block;
      std::memcpy(&block, data + index, 8);
      if (block & 0x8080808080808080ULL) break;
      index += 8;
    }
    if (index >= size) break;
    Utf8Lead lead = utf8Lead(data[index]);
    if (lead.continuationBytes == 0) {
      ++index;
      continue;
    }
    auto needed = static_cast<std::size_t>(lead.continuationBytes);
    // The sign test has to come first: -1 as a size_t wraps index + needed round to index - 1,
    // which could pass the bounds check.
    if (lead.continuationBytes < 0 || index + needed >= size) return index;
    if (data[index + 1] < lead.low || data[index + 1] > lead.high) return index;
    for (std::size_t offset = 2; offset <= needed; ++offset) {
      if ((data[index + offset] & 0xC0) != 0x80) return index;
    }
    index += needed + 1;
  }
  return size;
}

}  // namespace korvane
