#pragma once

#include <string>
#include <string_view>

namespace korvane {

// An HTTP token: one or more of the letters, digits and ! # $ % & ' * + - . ^ _ ` | ~.
bool isToken(std::string_view text);

// A request header value that can be written on one header line: no control byte other
// than tab (bytes 0 to 31 and 127 are refused; bytes above 127 pass).
bool isSendableHeaderValue(std::string_view value);

// A response header value made only of tab and the visible ASCII characters 32 to 126.
bool isVisibleAsciiHeaderValue(std::string_view value);

bool equalsIgnoringAsciiCase(std::string_view left, std::string_view right);
std::string asciiLowercase(std::string_view text);

}  // namespace korvane
