#include "text/utf8.h"

#include <cstdint>

namespace korvane {
namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the sequence that starts at lead, or 0 when lead cannot start one. The second
// byte's narrower range rules out overlong forms, surrogates and values above U+10FFFF.
int sequenceLength(unsigned char lead, unsigned char& low, unsigned char& high) {
  low = 0x80;
  high = 0xBF;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    return 4;
  }
  return 0;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  std::size_t index = 0;
  while (index < bytes.size()) {
    auto lead = static_cast<unsigned char>(bytes[index]);
    if (lead < 0x80) {
      ++index;
      continue;
    }
    unsigned char low, high;
    int length = sequenceLength(lead, low, high);
    if (length == 0 || index + length > bytes.size()) return false;
    auto second = static_cast<unsigned char>(bytes[index + 1]);
    if (second < low || second > high) return false;
    for (int offset = 2; offset < length; ++offset) {
      if (!isContinuation(static_cast<unsigned char>(bytes[index + offset]))) return false;
    }
    index += length;
  }
  return true;
}

}  // namespace korvane
