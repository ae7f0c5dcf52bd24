#pragma once

#include "text/encoding_labels.h"

namespace korvane {

// The 128 code points of the bytes 0x80 to 0xFF for a single-byte encoding (0xFFFD where
// the byte is undefined); null for an encoding that is not single-byte.
const char16_t* singleByteIndex(Encoding encoding);

}  // namespace korvane
