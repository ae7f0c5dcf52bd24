#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace korvane {

// The encodings of the WHATWG Encoding Standard, by which response bodies are decoded.
enum class Encoding {
  Utf8,
  Ibm866,
  Iso8859_2,
  Iso8859_3,
  Iso8859_4,
  Iso8859_5,
  Iso8859_6,
  Iso8859_7,
  Iso8859_8,
  Iso8859_8I,
  Iso8859_10,
  Iso8859_13,
  Iso8859_14,
  Iso8859_15,
  Iso8859_16,
  Koi8R,
  Koi8U,
  Macintosh,
  Windows874,
  Windows1250,
  Windows1251,
  Windows1252,
  Windows1253,
  Windows1254,
  Windows1255,
  Windows1256,
  Windows1257,
  Windows1258,
  XMacCyrillic,
  Gbk,
  Gb18030,
  Big5,
  EucJp,
  Iso2022Jp,
  ShiftJis,
  EucKr,
  Replacement,
  Utf16Be,
  Utf16Le,
  XUserDefined,
};

// The encoding a label names, with ASCII case and surrounding ASCII white space ignored;
// nothing for a label the standard does not list.
std::optional<Encoding> encodingForLabel(std::string_view label);

struct EncodingLabel {
  std::string_view label;  // lower case, as the standard lists it
  Encoding encoding;
};

// Every label of the standard's table, sorted: the table encodingForLabel searches.
std::span<const EncodingLabel> encodingLabels();

}  // namespace korvane
