/*
 * Parses Content-Type values by hand to answer two questions: which encoding a body is decoded
 * with, and whether the answer is an event stream. Both go through Reader, a cursor whose steps
 * consume text only from left to right, so the order of calls is the grammar being accepted.
 * charsetParameter reads the value to its end, while isEventStreamType stops after the subtype.
 */
#include "http/media_type.h"

#include "http/http_syntax.h"

namespace korvane {
namespace {

// Reads a media type left to right; every step fails on text that does not fit.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool atEnd() const { return position_ >= text_.size(); }
  bool take(char expected) {
    if (atEnd() || text_[position_] != expected) return false;
    ++position_;
    return true;
  }
  void skipWhitespace() {
    while (!atEnd() && (text_[position_] == ' ' || text_[position_] == '\t')) ++position_;
  }
  // Takes the longest run of token characters by testing one byte at a time. An empty run is a
  // failure, so "/plain" has no type. The view points into the caller's text and lives no longer
  // than it.
  std::optional<std::string_view> token() {
    std::size_t start = position_;
    while (!atEnd() && isToken(text_.substr(position_, 1))) ++position_;
    if (position_ == start) return std::nullopt;
    return text_.substr(start, position_ - start);
  }
  // Without an opening quote nothing is consumed, so the caller can still try token() at the same
  // place. A backslash makes the next byte literal: "a\"b" yields a"b. Text that ends before the
  // closing quote fails.
  std::optional<std::string> quotedString() {
    if (!take('"')) return std::nullopt;
    std::string value;
    while (!atEnd()) {
      char c = text_[position_++];
      if (c == '"') return value;
      if (c == '\\') {
        if (atEnd()) return std::nullopt;
        c = text_[position_++];
      }
      value.push_back(c);
    }
    return std::nullopt;
  }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

}  // namespace

std::optional<std::string> charsetParameter(std::string_view contentType) {
  Reader reader(contentType);
  reader.skipWhitespace();
  if (!reader.token() || !reader.take('/') || !reader.token()) return std::nullopt;

  std::optional<std::string> charset;
  while (true) {
    reader.skipWhitespace();
    if (reader.atEnd()) return charset;
    if (!reader.take(';')) return std::nullopt;
    reader.skipWhitespace();
    // A trailing semicolon closes the type without another parameter.
    if (reader.atEnd()) return charset;
    auto name = reader.token();
    if (!name || !reader.take('=')) return std::nullopt;
    std::optional<std::string> value;
    if (auto quoted = reader.quotedString()) {
      value = std::move(quoted);
    } else if (auto plain = reader.token()) {
      value = std::string(*plain);
    } else {
      return std::nullopt;
    }
    // The first charset wins: "text/plain; charset=utf-8; charset=latin1" gives utf-8. Reading
    // goes on regardless, because a malformed parameter further on still voids the whole value.
    if (!charset && equalsIgnoringAsciiCase(*name, "charset")) charset = std::move(value);
  }
}

Encoding encodingForContentType(std::optional<std::string_view> contentType) {
  // A field with bytes beyond visible ASCII is not read at all.
  if (!contentType || !isVisibleAsciiHeaderValue(*contentType)) return Encoding::Utf8;
  auto label = charsetParameter(*contentType);
  if (!label) return Encoding::Utf8;
  return encodingForLabel(*label).value_or(Encoding::Utf8);
}

bool isEventStreamType(std::optional<std::string_view> contentType) {
  if (!contentType) return false;
  Reader reader(*contentType);
  reader.skipWhitespace();
  auto type = reader.token();
  if (!type || !reader.take('/')) return false;
  auto subtype = reader.token();
  if (!subtype || !equalsIgnoringAsciiCase(*type, "text") ||
      !equalsIgnoringAsciiCase(*subtype, "event-stream")) {
    return false;
  }
  reader.skipWhitespace();
  // The subtype must end here, at the end of the text or at a semicolon. What follows the
  // semicolon is not looked at.
  return reader.atEnd() || reader.take(';');
}

}  // namespace korvane
