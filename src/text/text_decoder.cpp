/*
 * Turns bytes in the encodings of the Encoding enum into UTF-8. decodeText picks the path: a
 * leading byte-order mark decides first, then the encoding passed in, leading to the UTF-8,
 * UTF-16, user-defined, table-driven or ICU decoder. UTF-16 units, whether read from the input or
 * produced by ICU, go through a Utf16Appender, which holds back a lead surrogate until its partner
 * comes and must be finished at the end. Nothing is kept between calls, so text cut inside a UTF-8
 * character gets U+FFFD on both sides of the cut.
 */
#include "text/text_decoder.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <memory>

#include "text/single_byte_tables.h"
#include "text/utf8.h"

namespace korvane {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

void appendCodePoint(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

bool isLeadSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isTrailSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Appends UTF-16 code units as UTF-8, pairing surrogates across calls and turning an
// unpaired one into U+FFFD, as the Encoding Standard's UTF-16 decoder does.
class Utf16Appender {
 public:
  explicit Utf16Appender(std::string& out) : out_(out) {}

  // 0xD83D is held, then 0xDE00 completes it: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A lead
  // followed by anything but a trail gives U+FFFD first, and the new unit is then handled afresh
  // below, so a second lead becomes the pending one.
  void add(char32_t unit) {
    if (lead_ != 0) {
      char32_t lead = lead_;
      lead_ = 0;
      if (isTrailSurrogate(unit)) {
        appendCodePoint(out_, 0x10000 + ((lead - 0xD800) << 10) + (unit - 0xDC00));
        return;
      }
      appendCodePoint(out_, kReplacementCharacter);
    }
    if (isLeadSurrogate(unit)) {
      lead_ = unit;
    } else if (isTrailSurrogate(unit)) {
      appendCodePoint(out_, kReplacementCharacter);
    } else {
      appendCodePoint(out_, unit);
    }
  }

  // At the end of the input a pending lead surrogate or a lone byte is one error.
  void finish(bool strayByte) {
    if (lead_ != 0 || strayByte) appendCodePoint(out_, kReplacementCharacter);
    lead_ = 0;
  }

 private:
  std::string& out_;
  // Zero means that no lead is pending; a real lead is at least 0xD800.
  char32_t lead_ = 0;
};

// The standard's UTF-8 decoder from the first error on: each maximal ill-formed
// subsequence becomes one U+FFFD and the byte that broke it is read again.
void decodeUtf8Tail(std::string_view bytes, std::string& out) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t index = 0;
  while (index < size) {
    std::size_t valid = validUtf8Prefix(bytes.substr(index));
    out.append(bytes.data() + index, valid);
    index += valid;
    if (index >= size) break;

    Utf8Lead lead = utf8Lead(data[index]);
    auto needed = static_cast<std::size_t>(lead.continuationBytes < 0 ? 0 : lead.continuationBytes);
    std::size_t next = index + 1;
    // Skips the continuation bytes that were still acceptable. E2 82 41 gives one U+FFFD for E2
    // 82, and 41 is read again; F0 80 80 fails at its first continuation byte, and each 80 is then
    // an error of its own, three in all. next is at least index + 1, so the outer loop always
    // moves on.
    for (std::size_t seen = 0; seen < needed && next < size; ++seen, ++next) {
      unsigned char byte = data[next];
      if (byte < (seen == 0 ? lead.low : 0x80) || byte > (seen == 0 ? lead.high : 0xBF)) break;
    }
    appendCodePoint(out, kReplacementCharacter);
    index = next;
  }
}

std::string decodeUtf8(std::string bytes, std::size_t start) {
  std::string_view view(bytes);
  view.remove_prefix(start);
  std::size_t valid = validUtf8Prefix(view);
  if (valid == view.size()) {
    // Valid input keeps its own buffer: the mark is cut off in place and the parameter is moved
    // into the result. view must not be used after the erase.
    bytes.erase(0, start);
    return bytes;
  }
  std::string out;
  out.reserve(view.size() + view.size() / 8);
  out.append(view.substr(0, valid));
  decodeUtf8Tail(view.substr(valid), out);
  return out;
}

std::string decodeUtf16(std::string_view bytes, bool bigEndian) {
  std::string out;
  // Two input bytes make at most three bytes of UTF-8, so this holds every whole unit.
  out.reserve(bytes.size() + bytes.size() / 2);
  Utf16Appender appender(out);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t index = 0;
  for (; index + 1 < bytes.size(); index += 2) {
    char32_t unit = bigEndian ? (char32_t{data[index]} << 8) | data[index + 1]
                              : data[index] | (char32_t{data[index + 1]} << 8);
    appender.add(unit);
  }
  // With an odd length the loop stops one byte before the end, and that byte is the stray one.
  appender.finish(index < bytes.size());
  return out;
}

std::string decodeSingleByte(std::string_view bytes, const char16_t* index) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  for (char byte : bytes) {
    auto value = static_cast<unsigned char>(byte);
    if (value < 0x80) {
      out.push_back(byte);
    } else {
      appendCodePoint(out, index[value - 0x80]);
    }
  }
  return out;
}

std::string decodeUserDefined(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  for (char byte : bytes) {
    auto value = static_cast<unsigned char>(byte);
    // 0x80 to 0xFF become U+F780 to U+F7FF in the private use area, so the low eight bits of the
    // code point are still the original byte.
    appendCodePoint(out, value < 0x80 ? char32_t{value} : 0xF780 + value - 0x80);
  }
  return out;
}

// ICU's own substitution writes U+001A for some single bad bytes of multi-byte charsets;
// the standard always wants U+FFFD.
void substituteReplacementCharacter(const void*, UConverterToUnicodeArgs* args, const char*,
                                    int32_t, UConverterCallbackReason reason, UErrorCode* error) {
  // The reasons after UCNV_IRREGULAR announce a reset, close or clone of the converter, not bad
  // input, so nothing may be written for them.
  if (reason > UCNV_IRREGULAR) return;
  // Clearing the error tells ICU that the bad input has been dealt with, and the conversion goes
  // on.
  static const UChar replacement = 0xFFFD;
  *error = U_ZERO_ERROR;
  ucnv_cbToUWriteUChars(args, &replacement, 1, 0, error);
}

// ICU's closest converter to each of the standard's multi-byte decoders. The standard's GBK
// decoder is its gb18030 decoder.
const char* icuConverterName(Encoding encoding) {
  switch (encoding) {
    case Encoding::Gbk:
    case Encoding::Gb18030:
      return "gb18030";
    case Encoding::Big5:
      return "Big5-HKSCS";
    case Encoding::EucJp:
      return "EUC-JP";
    case Encoding::Iso2022Jp:
      return "ISO-2022-JP";
    case Encoding::ShiftJis:
      return "windows-31j";
    case Encoding::EucKr:
      return "windows-949";
    default:
      // decodeText handles the other encodings before it asks for a name. ICU takes a null name as
      // its default converter, so a new multi-byte encoding needs a case above.
      return nullptr;
  }
}

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};

std::string decodeWithIcu(std::string_view bytes, const char* converterName) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(converterName, &status));
  if (U_FAILURE(status)) return decodeUtf8(std::string(bytes), 0);
  ucnv_setToUCallBack(converter.get(), substituteReplacementCharacter, nullptr, nullptr, nullptr,
                      &status);

  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  Utf16Appender appender(out);
  const char* source = bytes.data();
  const char* sourceEnd = bytes.data() + bytes.size();
  UChar buffer[8192];
  do {
    // ICU does nothing when handed a failing status, so the overflow of the last round has to be
    // cleared. source has already moved past what was consumed, and the flush flag makes a
    // sequence cut off at the end reach the callback.
    status = U_ZERO_ERROR;
    UChar* target = buffer;
    ucnv_toUnicode(converter.get(), &target, buffer + std::size(buffer), &source, sourceEnd,
                   nullptr, true, &status);
    // A surrogate pair may be split between two fills of the buffer; the appender carries the lead
    // over.
    for (const UChar* unit = buffer; unit < target; ++unit) appender.add(*unit);
  } while (status == U_BUFFER_OVERFLOW_ERROR);
  appender.finish(false);
  return out;
}

}  // namespace

std::string decodeUtf8Piece(std::string bytes) { return decodeUtf8(std::move(bytes), 0); }

std::string decodeText(std::string bytes, Encoding encoding) {
  // The mark is looked at before the switch, so it wins even over Encoding::Replacement, and the
  // content is then decoded.
  std::size_t markLength = 0;
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    encoding = Encoding::Utf8;
    markLength = 3;
  } else if (bytes.starts_with("\xFF\xFE")) {
    encoding = Encoding::Utf16Le;
    markLength = 2;
  } else if (bytes.starts_with("\xFE\xFF")) {
    encoding = Encoding::Utf16Be;
    markLength = 2;
  }
  // A view into bytes: the UTF-8 case moves bytes away and therefore passes markLength instead of
  // using this.
  std::string_view content = std::string_view(bytes).substr(markLength);

  switch (encoding) {
    case Encoding::Utf8:
      return decodeUtf8(std::move(bytes), markLength);
    case Encoding::Utf16Le:
      return decodeUtf16(content, false);
    case Encoding::Utf16Be:
      return decodeUtf16(content, true);
    case Encoding::XUserDefined:
      return decodeUserDefined(content);
    case Encoding::Replacement:
      // The standard maps these labels to one error so that their content is never shown
      // wrongly decoded.
      return content.empty() ? std::string() : std::string("\xEF\xBF\xBD");
    default:
      break;
  }
  if (const char16_t* index = singleByteIndex(encoding)) return decodeSingleByte(content, index);
  return decodeWithIcu(content, icuConverterName(encoding));
}

}  // namespace korvane
