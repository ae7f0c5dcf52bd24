#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "http/curl_handles.h"

namespace korvane {

// An absolute http or https URL, parsed by libcurl, ready to be handed to a transfer.
struct RequestUrl {
  UrlHandle handle;
  std::string scheme;  // lower case
  std::string host;    // lower case
  long port = 0;       // the scheme's default when the URL names none
};

// Parses a URL to be requested. Spaces, control characters and non-ASCII bytes in the path
// and query are percent-encoded in upper-case hex, as browsers do and RFC 3986 asks; the rest,
// escapes already written among it, is sent as written. A failure's message is the cause
// alone, e.g. "relative URL without a base".
Expected<RequestUrl> parseRequestUrl(std::string_view url);

// Where a Location value points, resolved against the URL that answered; nothing when it
// cannot be resolved.
std::optional<std::string> resolveLocation(std::string_view base, std::string_view location);

// The URL's scheme in lower case, or "" when it does not start with one.
std::string urlScheme(std::string_view url);

}  // namespace korvane
