/*
 * Checks and compares header text byte by byte with fixed ASCII ranges, so the results do not
 * depend on the locale.
 */
#include "http/http_syntax.h"

#include <algorithm>

namespace korvane {
namespace {

bool isTokenCharacter(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
  return kSymbols.find(static_cast<char>(c)) != std::string_view::npos;
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool isToken(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return isTokenCharacter(static_cast<unsigned char>(c));
  });
}

// An empty value passes, unlike in isToken.
bool isSendableHeaderValue(std::string_view value) {
  return std::none_of(value.begin(), value.end(), [](char c) {
    // Where char is signed, a byte such as 0xE9 would be negative without the cast and be refused
    // as below 32.
    auto byte = static_cast<unsigned char>(c);
    return (byte < 32 && byte != '\t') || byte == 127;
  });
}

// Stricter than isSendableHeaderValue: the UTF-8 bytes 195 and 169 pass there but fail here.
bool isVisibleAsciiHeaderValue(std::string_view value) {
  return std::all_of(value.begin(), value.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte == '\t' || (byte >= 32 && byte <= 126);
  });
}

bool equalsIgnoringAsciiCase(std::string_view left, std::string_view right) {
  // The sizes are compared first, since std::equal would otherwise read past a shorter right.
  return left.size() == right.size() &&
         std::equal(left.begin(), left.end(), right.begin(),
                    [](char a, char b) { return lowerAscii(a) == lowerAscii(b); });
}

std::string asciiLowercase(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), lowerAscii);
  return lowered;
}

}  // namespace korvane
