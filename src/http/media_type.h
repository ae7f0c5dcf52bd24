#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/encoding_labels.h"

namespace korvane {

// The charset parameter of a Content-Type value ("text/plain; charset=\"latin1\"" gives
// latin1), or nothing when the value is not a media type or names no charset.
std::optional<std::string> charsetParameter(std::string_view contentType);

// The encoding a response body is decoded with, from its Content-Type field: the charset
// label when there is a usable one, else UTF-8.
Encoding encodingForContentType(std::optional<std::string_view> contentType);

// True when a Content-Type names text/event-stream (any letter case, parameters aside): an
// answer the page may read live.
bool isEventStreamType(std::optional<std::string_view> contentType);

}  // namespace korvane
