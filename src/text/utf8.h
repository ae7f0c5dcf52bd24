#pragma once

#include <cstddef>
#include <string_view>

namespace korvane {

// What a lead byte allows: how many continuation bytes follow it, and the range its first
// continuation byte must fall in. The narrower ranges rule out overlong forms, surrogates
// and values above U+10FFFF. continuationBytes is -1 for a byte that cannot start a sequence.
struct Utf8Lead {
  int continuationBytes;
  unsigned char low;
  unsigned char high;
};

Utf8Lead utf8Lead(unsigned char lead);

// Length of the longest prefix that is strict UTF-8.
std::size_t validUtf8Prefix(std::string_view bytes);

inline bool isValidUtf8(std::string_view bytes) { return validUtf8Prefix(bytes) == bytes.size(); }

}  // namespace korvane
