#include <gtest/gtest.h>

#include "http/error_text.h"
#include "http/media_type.h"
#include "http/reason_phrases.h"
#include "http/response_head.h"
#include "text/encoding_labels.h"
#include "text/text_decoder.h"

namespace korvane {
namespace {

using namespace std::string_literals;

TEST(ReasonPhrase, StandardPhrasesOnlyAndEmptyForOtherCodes) {
  const std::pair<int, std::string> cases[] = {
      {200, "OK"},
      {203, "Non Authoritative Information"},
      {404, "Not Found"},
      {413, "Payload Too Large"},
      {416, "Range Not Satisfiable"},
      {418, "I'm a teapot"},
      {422, "Unprocessable Entity"},
      {511, "Network Authentication Required"},
      {103, ""},
      {299, ""},
      {425, ""},
      {499, ""},
      {999, ""},
  };
  for (const auto& [status, phrase] : cases) EXPECT_EQ(reasonPhrase(status), phrase) << status;
}

TEST(EncodingLabels, EveryLabelIgnoringCaseAndSurroundingWhitespace) {
  const std::pair<std::string, std::optional<Encoding>> cases[] = {
      {"utf-8", Encoding::Utf8},
      {" \tUTF8\r\n\f", Encoding::Utf8},
      {"unicode20utf8", Encoding::Utf8},
      {"ISO-8859-1", Encoding::Windows1252},
      {"us-ascii", Encoding::Windows1252},
      {"latin1", Encoding::Windows1252},
      {"iso-8859-9", Encoding::Windows1254},
      {"koi8-ru", Encoding::Koi8U},
      {"utf-16", Encoding::Utf16Le},
      {"UCS-2", Encoding::Utf16Le},
      {"unicodefffe", Encoding::Utf16Be},
      {"gb2312", Encoding::Gbk},
      {"ms932", Encoding::ShiftJis},
      {"windows-949", Encoding::EucKr},
      {"iso-2022-kr", Encoding::Replacement},
      {"x-user-defined", Encoding::XUserDefined},
      {"replacement", std::nullopt},
      {"utf-7", std::nullopt},
      {"utf 8", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [label, encoding] : cases) EXPECT_EQ(encodingForLabel(label), encoding) << label;
}

TEST(ContentType, CharsetParameterChoosesTheEncodingElseUtf8) {
  const std::pair<std::optional<std::string>, Encoding> cases[] = {
      {std::nullopt, Encoding::Utf8},
      {"text/plain", Encoding::Utf8},
      {"text/plain; charset=iso-8859-1", Encoding::Windows1252},
      {"text/plain;charset=\"ISO-8859-2\"", Encoding::Iso8859_2},
      {"text/html; q=1; CHARSET=koi8-r;", Encoding::Koi8R},
      {"text/plain; charset=\" utf-16be \"", Encoding::Utf16Be},
      {"text/plain; charset=utf-16le; charset=koi8-r", Encoding::Utf16Le},
      {"text/plain; charset=no-such-charset", Encoding::Utf8},
      {"text/plain; charset=", Encoding::Utf8},
      {"plain; charset=latin1", Encoding::Utf8},
      {"text/plain charset=latin1", Encoding::Utf8},
      {"text/plain; charset=latin1 x", Encoding::Utf8},
      {"text/plain; name=\"J\xC3\xBCrgen\"; charset=latin1", Encoding::Utf8},
  };
  for (const auto& [contentType, encoding] : cases) {
    EXPECT_EQ(encodingForContentType(contentType), encoding) << contentType.value_or("(none)");
  }
}

TEST(DecodeText, FollowsTheEncodingStandard) {
  struct Case {
    std::string bytes;
    Encoding encoding;
    std::string text;
  };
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
  std::string valid(100'000, 'x');
  valid += "\xC3\xA9";
  EXPECT_EQ(decodeText(valid, Encoding::Utf8), valid);
  std::string broken = std::string(50'001, 'a') + "\xFF" + std::string(50'001, 'b');
  EXPECT_EQ(decodeText(broken, Encoding::Utf8),
            std::string(50'001, 'a') + "\uFFFD" + std::string(50'001, 'b'));
}

TEST(ResponseHead, KeepsTheFinalHeadWithLastValidValueOfEachName) {
  ResponseHead head;
  const char* lines[] = {
      "HTTP/1.1 100 Continue\r\n",
      "X-Interim: yes\r\n",
      "\r\n",
      "HTTP/1.1 200 Everything Fine\r\n",
      "Content-Type: text/plain\r\n",
      "Set-Cookie: a=1\r\n",
      "set-cookie: b=2\r\n",
      "X-Raw: caf\xC3\xA9\r\n",
      "X-Tab:  one\ttwo \r\n",
      "X-Empty:\r\n",
      "X-Dup: good\r\n",
      "X-Dup: bad\xFF\r\n",
      "  folded continuation\r\n",
      "Not A Field\r\n",
  };
  for (const char* line : lines) {
    bool endsHead = std::string_view(line) == "\r\n";
    EXPECT_EQ(head.addLine(line), endsHead) << line;
    if (endsHead) {
      EXPECT_TRUE(head.isInterim());
    }
  }
  EXPECT_TRUE(head.addLine("\r\n"));
  EXPECT_EQ(head.status(), 200);
  EXPECT_FALSE(head.isInterim());
  EXPECT_EQ(
      headersObject(head.fields()).dump(),
      R"({"content-type":"text/plain","set-cookie":"b=2","x-tab":"one\ttwo","x-empty":"","x-dup":"good"})");
  EXPECT_EQ(head.firstValue("SET-COOKIE"), "a=1");
}

TEST(ResponseHead, ReadsTheStatusOfEveryHttpVersion) {
  const std::pair<std::string, int> cases[] = {
      {"HTTP/1.1 204 No Content\r\n", 204},
      {"HTTP/2 404\r\n", 404},
      {"HTTP/1.0 999 Odd\r\n", 999},
  };
  for (const auto& [line, status] : cases) {
    ResponseHead head;
    head.addLine(line);
    EXPECT_EQ(head.status(), status) << line;
  }
}

TEST(ErrorText, KindThenUrlThenCause) {
  EXPECT_EQ(errorText(ErrorKind::Builder, "/users/1", "relative URL without a base"),
            "builder error for url (/users/1): relative URL without a base");
  EXPECT_EQ(errorText(ErrorKind::Redirect, "http://h/r", "too many redirects"),
            "error following redirect for url (http://h/r): too many redirects");
  EXPECT_EQ(transferCause(CURLE_COULDNT_CONNECT, "Failed to connect to h port 1", 111),
            "Failed to connect to h port 1: Connection refused (os error 111)");
  // errno is only trusted for socket failures.
  EXPECT_EQ(transferCause(CURLE_PEER_FAILED_VERIFICATION, "SSL certificate problem", 111),
            "SSL certificate problem");
  EXPECT_EQ(transferCause(CURLE_PARTIAL_FILE, "", 0), curl_easy_strerror(CURLE_PARTIAL_FILE));
}

}  // namespace
}  // namespace korvane
