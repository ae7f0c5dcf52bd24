#pragma once

#include <string>
#include <string_view>

#include "text/encoding_labels.h"

namespace korvane {

// Decodes bytes to UTF-8 text as the Encoding Standard's "decode" does: a byte-order mark
// overrides the given encoding and is removed, and every malformed sequence becomes U+FFFD.
// Takes the bytes by value so that valid UTF-8 is handed back without a copy.
std::string decodeText(std::string bytes, Encoding encoding);

// UTF-8 alone, malformed sequences as U+FFFD and a leading mark kept as U+FEFF: for the pieces
// of a longer text, where bytes that look like a mark at a piece's start are content.
std::string decodeUtf8Piece(std::string bytes);

}  // namespace korvane
