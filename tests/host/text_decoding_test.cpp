/*
 * Checks the text decoder against two outside references and a list of worked cases. Labels are
 * compared both ways with a copy of the Encoding Standard's list, so a missing label and a surplus
 * one both fail. Each single-byte encoding is decoded byte by byte and compared with an ICU
 * converter, corrected by a table of the bytes where the standard differs. UTF-8, UTF-16, the
 * multi-byte encodings, byte-order marks and malformed input are covered by short byte strings
 * with their expected UTF-8. One name table turns the fixture's names into Encoding values and
 * names encodings in failure messages.
 */
#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "base/json.h"
#include "text/encoding_labels.h"
#include "text/single_byte_tables.h"
#include "text/text_decoder.h"

namespace korvane {
namespace {

using namespace std::string_literals;

// The standard's name of each encoding, as its table of labels writes it.
const std::map<std::string, Encoding> kEncodingNames = {
    {"UTF-8", Encoding::Utf8},
    {"IBM866", Encoding::Ibm866},
    {"ISO-8859-2", Encoding::Iso8859_2},
    {"ISO-8859-3", Encoding::Iso8859_3},
    {"ISO-8859-4", Encoding::Iso8859_4},
    {"ISO-8859-5", Encoding::Iso8859_5},
    {"ISO-8859-6", Encoding::Iso8859_6},
    {"ISO-8859-7", Encoding::Iso8859_7},
    {"ISO-8859-8", Encoding::Iso8859_8},
    {"ISO-8859-8-I", Encoding::Iso8859_8I},
    {"ISO-8859-10", Encoding::Iso8859_10},
    {"ISO-8859-13", Encoding::Iso8859_13},
    {"ISO-8859-14", Encoding::Iso8859_14},
    {"ISO-8859-15", Encoding::Iso8859_15},
    {"ISO-8859-16", Encoding::Iso8859_16},
    {"KOI8-R", Encoding::Koi8R},
    {"KOI8-U", Encoding::Koi8U},
    {"macintosh", Encoding::Macintosh},
    {"windows-874", Encoding::Windows874},
    {"windows-1250", Encoding::Windows1250},
    {"windows-1251", Encoding::Windows1251},
    {"windows-1252", Encoding::Windows1252},
    {"windows-1253", Encoding::Windows1253},
    {"windows-1254", Encoding::Windows1254},
    {"windows-1255", Encoding::Windows1255},
    {"windows-1256", Encoding::Windows1256},
    {"windows-1257", Encoding::Windows1257},
    {"windows-1258", Encoding::Windows1258},
    {"x-mac-cyrillic", Encoding::XMacCyrillic},
    {"GBK", Encoding::Gbk},
    {"gb18030", Encoding::Gb18030},
    {"Big5", Encoding::Big5},
    {"EUC-JP", Encoding::EucJp},
    {"ISO-2022-JP", Encoding::Iso2022Jp},
    {"Shift_JIS", Encoding::ShiftJis},
    {"EUC-KR", Encoding::EucKr},
    {"replacement", Encoding::Replacement},
    {"UTF-16BE", Encoding::Utf16Be},
    {"UTF-16LE", Encoding::Utf16Le},
    {"x-user-defined", Encoding::XUserDefined},
};

// Searches the name table backwards, by value. An encoding left out of the table still gets a
// printable text for the failure message.
std::string encodingName(Encoding encoding) {
  for (const auto& [name, each] : kEncodingNames) {
    if (each == encoding) return name;
  }
  return "(unnamed)";
}

// Every label of the standard with its encoding, from a copy of the standard's encodings.json.
std::vector<std::pair<std::string, std::string>> standardLabels() {
  // The macro must be a string literal, since it is joined to the path at compile time.
  std::ifstream file(KORVANE_SOURCE_DIR "/tests/fixtures/encodings/labels.json");
  Json groups = Json::parse(file);
  std::vector<std::pair<std::string, std::string>> labels;
  for (const Json& group : groups) {
    for (const Json& encoding : group.at("encodings")) {
      for (const Json& label : encoding.at("labels")) {
        labels.emplace_back(label.get<std::string>(), encoding.at("name").get<std::string>());
      }
    }
  }
  return labels;
}

TEST(EncodingLabels, EveryLabelOfTheStandardAndNoOther) {
  auto labels = standardLabels();
  // A fixture cut short or left empty would let the loop below pass with little or nothing
  // checked.
  ASSERT_GT(labels.size(), 200u);
  std::set<std::string> standard;
  for (const auto& [label, name] : labels) {
    standard.insert(label);
    // Asserted first because at() below throws on a name the table lacks.
    ASSERT_TRUE(kEncodingNames.contains(name)) << name;
    EXPECT_EQ(encodingForLabel(label), kEncodingNames.at(name)) << label;
  }
  // The other direction: a label in our list that the standard doesn't have fails here.
  for (const EncodingLabel& entry : encodingLabels()) {
    EXPECT_TRUE(standard.contains(std::string(entry.label))) << entry.label << " is no label";
  }
  // Together with the checks above, equal counts also rule out a label listed twice: the set holds
  // each label once, while a repeat would make our list longer.
  EXPECT_EQ(encodingLabels().size(), standard.size());
}

TEST(EncodingLabels, IgnoreAsciiCaseAndSurroundingWhitespaceOnly) {
  // Only tab, line feed, form feed, carriage return and space are trimmed, so a vertical tab or a
  // no-break space (C2 A0) keeps the label from matching. The s suffix keeps the trailing zero
  // byte in the string; a plain literal would end before it and match utf-8.
  const std::pair<std::string, std::optional<Encoding>> cases[] = {
      {" \tUTF8\r\n\f", Encoding::Utf8},
      {"ISO-8859-1", Encoding::Windows1252},
      {"UCS-2", Encoding::Utf16Le},
      {"Shift_JIS", Encoding::ShiftJis},
      {"utf-7", std::nullopt},
      {"utf 8", std::nullopt},
      {"utf-8\v", std::nullopt},
      {"\xC2\xA0utf-8", std::nullopt},
      {"utf-8\0"s, std::nullopt},
      // U+212A KELVIN SIGN lower-cases to k in Unicode, never in ASCII.
      {"\xE2\x84\xAAoi8-r", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [label, encoding] : cases) EXPECT_EQ(encodingForLabel(label), encoding) << label;
}

// The code point ICU's converter gives one byte, U+FFFD where it has none.
char32_t icuCodePoint(const char* converterName, unsigned char byte) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, void (*)(UConverter*)> converter(ucnv_open(converterName, &status),
                                                               ucnv_close);
  if (U_FAILURE(status)) ADD_FAILURE() << "ICU has no converter " << converterName;
  // ADD_FAILURE records the failure but doesn't leave the function, so the null converter has to
  // be kept from the calls below.
  if (U_FAILURE(status)) return 0;
  // With the stop callback, a byte without a mapping ends in a failure status, which becomes
  // U+FFFD below, in place of whatever substitute the converter would write.
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  char input = static_cast<char>(byte);
  UChar output[4];
  int32_t length = ucnv_toUChars(converter.get(), output, 4, &input, 1, &status);
  if (U_FAILURE(status) || length != 1) return 0xFFFD;
  return output[0];
}

// A code point of the basic plane in UTF-8, as ICU writes it.
std::string utf8Of(char32_t codePoint) {
  // One UTF-16 unit holds the basic plane only, which is enough for the single-byte encodings; a
  // higher code point would lose its upper bits.
  const auto unit = static_cast<UChar>(codePoint);
  char out[4];
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  // The length of 1 is passed because U+0000 is among the inputs and would otherwise end the
  // string at once.
  u_strToUTF8(out, sizeof out, &length, &unit, 1, &status);
  return U_SUCCESS(status) ? std::string(out, static_cast<std::size_t>(length)) : "(not UTF-8)";
}

// Each single-byte encoding beside the ICU converter of the same charset, and the bytes where
// the standard's index parts from that converter (each checked to part indeed).
struct SingleByteCase {
  Encoding encoding;
  const char* icuConverter;
  // Each byte with the standard's code point for it; empty where ICU and the standard agree on all
  // 256 bytes.
  std::vector<std::pair<unsigned char, char32_t>> standardDiffers;
};

// U+FFFD as the second value marks a byte the standard leaves undefined. ISO-8859-8 and
// ISO-8859-8-I share one converter, since they differ in the order of the text and not in what
// their bytes mean.
const SingleByteCase kSingleByteCases[] = {
    // ICU's DOS code page moves three ASCII controls; the standard keeps ASCII as it is.
    {Encoding::Ibm866, "ibm-866_P100-1995", {{0x1A, 0x001A}, {0x1C, 0x001C}, {0x7F, 0x007F}}},
    {Encoding::Iso8859_2, "ibm-912_P100-1995", {}},
    {Encoding::Iso8859_3, "ibm-913_P100-2000", {}},
    {Encoding::Iso8859_4, "ibm-914_P100-1995", {}},
    {Encoding::Iso8859_5, "ibm-915_P100-1995", {}},
    {Encoding::Iso8859_6, "ibm-1089_P100-1995", {}},
    {Encoding::Iso8859_7, "ibm-9005_X110-2007", {}},
    {Encoding::Iso8859_8, "ibm-5012_P100-1999", {}},
    {Encoding::Iso8859_8I, "ibm-5012_P100-1999", {}},
    {Encoding::Iso8859_10, "iso-8859_10-1998", {}},
    {Encoding::Iso8859_13, "ibm-921_P100-1995", {}},
    {Encoding::Iso8859_14, "iso-8859_14-1998", {}},
    {Encoding::Iso8859_15, "ibm-923_P100-1998", {}},
    // ICU's data here has no ISO-8859-16: Latin-1 and the 40 bytes where Latin-10 parts from it.
    {Encoding::Iso8859_16,
     "ISO-8859-1",
     {{0xA1, 0x0104}, {0xA2, 0x0105}, {0xA3, 0x0141}, {0xA4, 0x20AC}, {0xA5, 0x201E},
      {0xA6, 0x0160}, {0xA8, 0x0161}, {0xAA, 0x0218}, {0xAC, 0x0179}, {0xAE, 0x017A},
      {0xAF, 0x017B}, {0xB2, 0x010C}, {0xB3, 0x0142}, {0xB4, 0x017D}, {0xB5, 0x201D},
      {0xB8, 0x017E}, {0xB9, 0x010D}, {0xBA, 0x0219}, {0xBC, 0x0152}, {0xBD, 0x0153},
      {0xBE, 0x0178}, {0xBF, 0x017C}, {0xC3, 0x0102}, {0xC5, 0x0106}, {0xD0, 0x0110},
      {0xD1, 0x0143}, {0xD5, 0x0150}, {0xD7, 0x015A}, {0xD8, 0x0170}, {0xDD, 0x0118},
      {0xDE, 0x021A}, {0xE3, 0x0103}, {0xE5, 0x0107}, {0xF0, 0x0111}, {0xF1, 0x0144},
      {0xF5, 0x0151}, {0xF7, 0x015B}, {0xF8, 0x0171}, {0xFD, 0x0119}, {0xFE, 0x021B}}},
    {Encoding::Koi8R, "ibm-878_P100-1996", {}},
    // The standard's KOI8-U is KOI8-RU: it adds the Belarusian short U.
    {Encoding::Koi8U, "ibm-1168_P100-2002", {{0xAE, 0x045E}, {0xBE, 0x040E}}},
    {Encoding::Macintosh, "macos-0_2-10.2", {}},
    // ICU gives eight undefined bytes private-use code points.
    {Encoding::Windows874,
     "windows-874-2000",
     {{0xDB, 0xFFFD},
      {0xDC, 0xFFFD},
      {0xDD, 0xFFFD},
      {0xDE, 0xFFFD},
      {0xFC, 0xFFFD},
      {0xFD, 0xFFFD},
      {0xFE, 0xFFFD},
      {0xFF, 0xFFFD}}},
    {Encoding::Windows1250, "ibm-5346_P100-1998", {}},
    {Encoding::Windows1251, "ibm-5347_P100-1998", {}},
    {Encoding::Windows1252, "ibm-5348_P100-1997", {}},
    // The standard leaves 0xAA undefined.
    {Encoding::Windows1253, "ibm-5349_P100-1998", {{0xAA, 0xFFFD}}},
    {Encoding::Windows1254, "ibm-5350_P100-1998", {}},
    // The standard gives 0xCA the Hebrew point holam haser for vav.
    {Encoding::Windows1255, "ibm-9447_P100-2002", {{0xCA, 0x05BA}}},
    {Encoding::Windows1256, "ibm-9448_X100-2005", {}},
    {Encoding::Windows1257, "ibm-9449_P100-2002", {}},
    {Encoding::Windows1258, "ibm-5354_P100-1998", {}},
    {Encoding::XMacCyrillic, "macos-7_3-10.2", {}},
};

TEST(SingleByteEncodings, EveryByteDecodesAsIcuSaysSaveWhereTheStandardDiffers) {
  for (const SingleByteCase& c : kSingleByteCases) {
    std::map<unsigned char, char32_t> differs(c.standardDiffers.begin(), c.standardDiffers.end());
    // Counted in an int because an unsigned char wraps from 0xFF to 0 and the loop would never
    // end.
    for (int value = 0; value <= 0xFF; ++value) {
      auto byte = static_cast<unsigned char>(value);
      char32_t icu = icuCodePoint(c.icuConverter, byte);
      char32_t expected = icu;
      // For KOI8-U, byte 0xAE has an entry, so U+045E replaces ICU's answer; byte 0x41 has none,
      // so ICU's U+0041 stands.
      if (auto found = differs.find(byte); found != differs.end()) {
        // An entry that no longer differs from ICU fails, so the table can't keep corrections that
        // a change in ICU's data has made needless.
        EXPECT_NE(found->second, icu) << "ICU agrees by now at " << value;
        expected = found->second;
      }
      EXPECT_EQ(decodeText(std::string(1, static_cast<char>(byte)), c.encoding), utf8Of(expected))
          << encodingName(c.encoding) << " byte 0x" << std::hex << value;
    }
  }
}

// Ties the case list to the index tables in both directions: an encoding with an index but no case
// above fails, and so does a case without an index. Big5 and the other multi-byte encodings must
// return null, and so must x-user-defined, although it too maps single bytes.
TEST(SingleByteEncodings, EveryOneHasItsTableAndNoOtherEncodingHasOne) {
  std::set<Encoding> tested;
  for (const SingleByteCase& c : kSingleByteCases) tested.insert(c.encoding);
  for (const auto& [name, encoding] : kEncodingNames) {
    EXPECT_EQ(singleByteIndex(encoding) != nullptr, tested.contains(encoding)) << name;
  }
}

// A sequence cut off while still valid, such as E2 82, gives one U+FFFD, while ED A0 80 gives
// three, since A0 may not follow ED and each byte then fails alone. The replacement encoding gives
// a single U+FFFD for the whole of a non-empty input and nothing for an empty one.
TEST(DecodeText, FollowsTheEncodingStandard) {
  struct Case {
    std::string bytes;
    Encoding encoding;
    std::string text;
  };
  // In UTF-16LE the bytes 3D D8 00 DE are the units D83D and DE00, a surrogate pair: 0x10000 +
  // (0x3D << 10) + 0x200 = U+1F600. Half a pair or an odd last byte gives one U+FFFD. Literals
  // with zero bytes carry the s suffix, or they would be cut at the first one. The literals split
  // before a b keep it from being read as one more hex digit.
  const Case cases[] = {
      {"plain ascii", Encoding::Utf8, "plain ascii"},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", Encoding::Utf8, "caf\u00E9 \U0001F600"},
      // One U+FFFD for each maximal ill-formed part; the byte that breaks it is read again.
      {"caf\xE9", Encoding::Utf8, "caf\uFFFD"},
      {"a\xE2\x82"
       "b",
       Encoding::Utf8,
       "a\uFFFD"
       "b"},
      {"\xE2\x82", Encoding::Utf8, "\uFFFD"},
      {"\xC0\xAF", Encoding::Utf8, "\uFFFD\uFFFD"},
      {"\xED\xA0\x80", Encoding::Utf8, "\uFFFD\uFFFD\uFFFD"},
      {"\xF4\x90\x80\x80", Encoding::Utf8, "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xF0\x9F\x98", Encoding::Utf8, "\uFFFD"},
      {"\xEF\xBB\xBFwith mark", Encoding::Utf8, "with mark"},
      // iso-8859-1 means windows-1252, whose five undefined bytes become C1 controls.
      {"caf\xE9 \x80", Encoding::Windows1252, "caf\u00E9 \u20AC"},
      {"\x81\x8D\x8F\x90\x9D", Encoding::Windows1252, "\u0081\u008D\u008F\u0090\u009D"},
      {"\xA1\xB1", Encoding::Iso8859_2, "\u0104\u0105"},
      {"\xA1", Encoding::Iso8859_8, "\uFFFD"},
      {"\xC1\xC2", Encoding::Koi8R, "\u0430\u0431"},
      {"\xCA", Encoding::Windows1255, "\u05BA"},
      {"\x80\xFF", Encoding::XUserDefined, "\uF780\uF7FF"},
      {"h\x00i\x00=\xD8\x00\xDE"s, Encoding::Utf16Le, "hi\U0001F600"},
      {"\x00h\xD8\x00\x00i"s, Encoding::Utf16Be, "h\uFFFDi"},
      {"\x00h\xDC\x00"s, Encoding::Utf16Be, "h\uFFFD"},
      {"\x00h\x00"s, Encoding::Utf16Be, "h\uFFFD"},
      {"\x3D\xD8", Encoding::Utf16Le, "\uFFFD"},
      // A byte-order mark wins over the declared encoding and is removed.
      {"\xFF\xFEh\x00i\x00"s, Encoding::Windows1252, "hi"},
      {"\xFE\xFF\x00h\x00i"s, Encoding::Utf8, "hi"},
      {"\xEF\xBB\xBF\xC3\xA9", Encoding::Windows1252, "\u00E9"},
      {"anything", Encoding::Replacement, "\uFFFD"},
      {"", Encoding::Replacement, ""},
      {"\x82\xA0", Encoding::ShiftJis, "\u3042"},
      {"\xA4\xA2", Encoding::EucJp, "\u3042"},
      {"\x1B$B$\"\x1B(B", Encoding::Iso2022Jp, "\u3042"},
      {"\xC4\xE3", Encoding::Gbk, "\u4F60"},
      {"\x81\x30\x81\x30", Encoding::Gb18030, "\u0080"},
      {"\xA4\x40", Encoding::Big5, "\u4E00"},
      {"\xB0\xA1", Encoding::EucKr, "\uAC00"},
      {"\x82", Encoding::ShiftJis, "\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeText(c.bytes, c.encoding), c.text) << c.bytes;
}

TEST(DecodeText, LongInputsDecodeWithErrorsAnywhere) {
  // The one character that isn't ASCII comes after 100,000 bytes that are, so input of this size
  // must come through whole up to its last byte.
  std::string valid(100'000, 'x');
  valid += "\xC3\xA9";
  EXPECT_EQ(decodeText(valid, Encoding::Utf8), valid);
  // The bad byte sits at offset 50,001, one past a multiple of eight, with plain text on both
  // sides. Both runs must survive whole around a single U+FFFD.
  std::string broken = std::string(50'001, 'a') + "\xFF" + std::string(50'001, 'b');
  EXPECT_EQ(decodeText(broken, Encoding::Utf8),
            std::string(50'001, 'a') + "\uFFFD" + std::string(50'001, 'b'));
}

}  // namespace
}  // namespace korvane
