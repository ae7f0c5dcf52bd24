/*
 * Checks UTF-8 validation in two forms: a yes or no for a whole string, and the length of its
 * valid start. The cases stand on the edges of the format, such as the last code point, overlong
 * forms, surrogates and sequences cut short.
 */
#include <gtest/gtest.h>

#include "text/utf8.h"

namespace korvane {
namespace {

TEST(Utf8, AcceptsOnlyWellFormedSequences) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"plain ascii", true},
      {"\xC3\xA9", true},               // é
      {"\xE2\x82\xAC", true},           // €
      {"\xF0\x9F\x9A\x80", true},       // 🚀
      {"\xEF\xBB\xBF", true},           // byte-order mark
      {"\xF4\x8F\xBF\xBF", true},       // U+10FFFF
      {"\xE9", false},                  // Latin-1 é
      {"\xC0\xAF", false},              // overlong "/"
      {"\xE0\x80\xAF", false},          // overlong
      {"\xED\xA0\x80", false},          // surrogate
      {"\xF4\x90\x80\x80", false},      // above U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\x80", false},                  // lone continuation
      {"\xE2\x82", false},              // cut short
      {"\xE2\x28\xA1", false},          // bad continuation
      {"\xFF\xFE", false},
  };
  for (const auto& [bytes, valid] : cases) {
    // PrintToString escapes the bytes, since many of these strings can't be printed as they are.
    EXPECT_EQ(isValidUtf8(bytes), valid) << ::testing::PrintToString(bytes);
  }
}

TEST(Utf8, ValidPrefixStopsAtTheFirstBadSequence) {
  // Lengths either side of the eight-byte ASCII stride.
  const std::pair<std::string, std::size_t> cases[] = {
      {"abcdefgh", 8},
      {"abcdefghi\xE9", 9},
      {"abcdefg\xC3\xA9z", 10},
      {"abcdefgh\xE2\x82", 8},
      {"\xF0\x9F\x9A\x80\xFF", 4},
  };
  // A sequence counts only when complete: after abcdefgh the cut-off E2 82 adds nothing and the
  // answer stays 8. After abcdefg the two bytes of é lie at offsets 7 and 8, across the end of the
  // first stride, and all 10 bytes are valid.
  for (const auto& [bytes, length] : cases) {
    EXPECT_EQ(validUtf8Prefix(bytes), length) << ::testing::PrintToString(bytes);
  }
}

}  // namespace
}  // namespace korvane
