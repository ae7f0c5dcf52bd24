/*
 * Checks the text helpers behind an HTTP answer without any network: status phrases, the charset
 * picked from a Content-Type, the response head built line by line, and the wording of errors.
 * Most tests walk a table of inputs and expected results and stream the input into the failure
 * message. The head test depends on order, since addLine carries state from one line to the next.
 */
#include <gtest/gtest.h>

#include "http/error_text.h"
#include "http/media_type.h"
#include "http/reason_phrases.h"
#include "http/response_head.h"
#include "text/encoding_labels.h"

namespace korvane {
namespace {

using namespace std::string_literals;

TEST(ReasonPhrase, StandardPhrasesOnlyAndEmptyForOtherCodes) {
  // The table pins exact spelling, such as 203 without a hyphen. 103 and 425 are expected to give
  // an empty phrase just like the unassigned 299.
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

TEST(ContentType, CharsetParameterChoosesTheEncodingElseUtf8) {
  // Labels match in any case, quoted values are trimmed, and the first of two charsets wins.
  // Anything malformed falls back to UTF-8: a type without a slash, a missing semicolon, trailing
  // text after the label, or non-ASCII bytes in another parameter.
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
    // Only the blank line ends a head, so addLine must return false for the other lines. The one
    // blank line in the table closes the 100 response, hence the interim check.
    bool endsHead = std::string_view(line) == "\r\n";
    EXPECT_EQ(head.addLine(line), endsHead) << line;
    if (endsHead) {
      EXPECT_TRUE(head.isInterim());
    }
  }
  EXPECT_TRUE(head.addLine("\r\n"));
  EXPECT_EQ(head.status(), 200);
  EXPECT_FALSE(head.isInterim());
  // The 200 status line discards X-Interim. Later duplicates replace earlier ones, but values with
  // non-ASCII bytes are skipped, so x-dup stays "good" and x-raw is absent. The folded line and
  // the line without a colon leave no trace.
  EXPECT_EQ(
      headersObject(head.fields()).dump(),
      R"({"content-type":"text/plain","set-cookie":"b=2","x-tab":"one\ttwo","x-empty":"","x-dup":"good"})");
  // Lookup ignores case and returns the first value, whereas the object above keeps the last.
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
  // 111 is ECONNREFUSED on Linux.
  EXPECT_EQ(transferCause(CURLE_COULDNT_CONNECT, "Failed to connect to h port 1", 111),
            "Failed to connect to h port 1: Connection refused (os error 111)");
  // errno is only trusted for socket failures.
  EXPECT_EQ(transferCause(CURLE_PEER_FAILED_VERIFICATION, "SSL certificate problem", 111),
            "SSL certificate problem");
  // With no message from the transfer, the cause falls back to libcurl's generic text for the
  // code.
  EXPECT_EQ(transferCause(CURLE_PARTIAL_FILE, "", 0), curl_easy_strerror(CURLE_PARTIAL_FILE));
}

}  // namespace
}  // namespace korvane
