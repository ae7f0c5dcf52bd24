/*
 * Upper-cases a request method with ICU and then checks the result as an HTTP token. The check
 * comes after the mapping, so a non-ASCII letter whose upper case is ASCII can pass.
 */
#include "http/method.h"

#include <unicode/ucasemap.h>

#include <memory>

#include "http/http_syntax.h"

namespace korvane {
namespace {

struct CaseMapCloser {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

std::optional<std::string> toUpperCase(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  // The root locale: the same mapping whatever the user's language (no Turkish dotted I).
  std::unique_ptr<UCaseMap, CaseMapCloser> map(ucasemap_open("", 0, &status));
  if (U_FAILURE(status)) return std::nullopt;
  // Room for three bytes per input byte and a terminating NUL: "patch" gets 16 bytes, of which 5
  // are used.
  std::string upper(text.size() * 3 + 1, '\0');
  int32_t length = ucasemap_utf8ToUpper(map.get(), upper.data(), static_cast<int32_t>(upper.size()),
                                        text.data(), static_cast<int32_t>(text.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    // ICU functions do nothing when handed a failed status, so it is cleared before the second
    // try. The first try reported the full length needed, which sizes the new buffer.
    status = U_ZERO_ERROR;
    upper.assign(static_cast<std::size_t>(length) + 1, '\0');
    length = ucasemap_utf8ToUpper(map.get(), upper.data(), static_cast<int32_t>(upper.size()),
                                  text.data(), static_cast<int32_t>(text.size()), &status);
  }
  if (U_FAILURE(status)) return std::nullopt;
  // Cuts the terminator and the unused room, which would otherwise count as part of the method.
  upper.resize(static_cast<std::size_t>(length));
  return upper;
}

}  // namespace

std::optional<std::string> normalizeMethod(std::string_view method) {
  auto upper = toUpperCase(method);
  if (!upper || !isToken(*upper)) return std::nullopt;
  return upper;
}

}  // namespace korvane
