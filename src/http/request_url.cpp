/*
 * Parses, normalises and resolves request URLs with libcurl's URL API. parseRequestUrl checks the
 * scheme by hand, lets libcurl parse the text, rewrites path and query with browser-style escapes,
 * and then reads host and port from the handle. resolveLocation uses a handle of its own and
 * yields plain text, which has not been through those checks or escapes.
 */
#include "http/request_url.h"

#include <cstdlib>

#include "http/http_syntax.h"

namespace korvane {
namespace {

// Bytes that browsers percent-encode in a path and in a query of an http(s) URL.
bool needsEncodingInPath(unsigned char byte) {
  // The percent sign is not in the set, so "%20" stays as it is and is not escaped twice.
  constexpr std::string_view kSet = " \"<>`{}";
  return byte < 0x20 || byte > 0x7E || kSet.find(static_cast<char>(byte)) != std::string_view::npos;
}
bool needsEncodingInQuery(unsigned char byte) {
  // Differs from the path: the single quote is escaped here, while the backtick and braces are
  // left alone.
  constexpr std::string_view kSet = " \"<>'";
  return byte < 0x20 || byte > 0x7E || kSet.find(static_cast<char>(byte)) != std::string_view::npos;
}

// The cast to unsigned matters, as a negative char would index outside kHex. For "{" (0x7B) the
// halves 7 and 11 give "%7B".
std::string percentEncode(std::string_view text, bool (*needsEncoding)(unsigned char)) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (needsEncoding(byte)) {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    } else {
      encoded += c;
    }
  }
  return encoded;
}

std::optional<std::string> getPart(CURLU* handle, CURLUPart part, unsigned flags = 0) {
  char* raw = nullptr;
  if (curl_url_get(handle, part, &raw, flags) != CURLUE_OK) return std::nullopt;
  // Takes over the string libcurl allocated, so it is released after the copy below has been made.
  CurlString owned(raw);
  return std::string(raw);
}

// libcurl writes the escapes of a part set on its own in lower case ("%7b"), but keeps a
// whole URL as written: the encoded path and query go back in as one URL.
bool encodePathAndQuery(CURLU* handle) {
  auto whole = getPart(handle, CURLUPART_URL);
  auto path = getPart(handle, CURLUPART_PATH);
  if (!whole || !path) return false;
  auto query = getPart(handle, CURLUPART_QUERY);
  if (query && query->empty()) query.reset();  // "a?" is written back as "a"
  auto fragment = getPart(handle, CURLUPART_FRAGMENT);
  auto withQueryAndFragment = [&](std::string_view pathText, std::string_view queryText) {
    std::string text(pathText);
    if (query) text.append("?").append(queryText);
    if (fragment) text.append("#").append(*fragment);
    return text;
  };
  std::string tail = withQueryAndFragment(*path, query.value_or(""));
  // Cutting by length is right only if the URL really ends with this text; otherwise the cut would
  // fall in the wrong place.
  if (!whole->ends_with(tail)) return false;
  std::string encoded =
      whole->substr(0, whole->size() - tail.size()) +
      withQueryAndFragment(percentEncode(*path, needsEncodingInPath),
                           percentEncode(query.value_or(""), needsEncodingInQuery));
  // An unchanged URL needs no second parse.
  return encoded == *whole ||
         curl_url_set(handle, CURLUPART_URL, encoded.c_str(), CURLU_ALLOW_SPACE) == CURLUE_OK;
}

}  // namespace

std::string urlScheme(std::string_view url) {
  auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (url.empty() || !isAlpha(url.front())) return "";
  for (std::size_t index = 1; index < url.size(); ++index) {
    char c = url[index];
    if (c == ':') return asciiLowercase(url.substr(0, index));
    bool allowed = isAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!allowed) return "";
  }
  return "";
}

Expected<RequestUrl> parseRequestUrl(std::string_view url) {
  // Checked first, so that "/users/1" and "localhost:8080" read as browsers word them.
  std::string scheme = urlScheme(url);
  if (scheme.empty()) return Failure{"relative URL without a base"};
  if (scheme != "http" && scheme != "https") return Failure{"URL scheme is not allowed"};
  // libcurl reads the URL up to a NUL byte; one inside would silently shorten it.
  if (url.find('\0') != std::string_view::npos) {
    return Failure{curl_url_strerror(CURLUE_MALFORMED_INPUT)};
  }

  RequestUrl parsed{UrlHandle(curl_url()), scheme, "", 0};
  if (!parsed.handle) return Failure{curl_url_strerror(CURLUE_OUT_OF_MEMORY)};
  std::string text(url);
  if (CURLUcode code =
          curl_url_set(parsed.handle.get(), CURLUPART_URL, text.c_str(), CURLU_ALLOW_SPACE);
      code != CURLUE_OK) {
    return Failure{curl_url_strerror(code)};
  }
  if (!encodePathAndQuery(parsed.handle.get())) {
    return Failure{curl_url_strerror(CURLUE_MALFORMED_INPUT)};
  }
  auto host = getPart(parsed.handle.get(), CURLUPART_HOST);
  if (!host || host->empty()) return Failure{curl_url_strerror(CURLUE_NO_HOST)};
  // Host names ignore letter case, and isSameOrigin compares them byte by byte.
  parsed.host = asciiLowercase(*host);
  auto port = getPart(parsed.handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  parsed.port = port ? std::strtol(port->c_str(), nullptr, 10) : 0;
  return parsed;
}

std::optional<std::string> resolveLocation(std::string_view base, std::string_view location) {
  if (location.find('\0') != std::string_view::npos) return std::nullopt;
  UrlHandle handle(curl_url());
  if (!handle) return std::nullopt;
  std::string baseText(base), locationText(location);
  if (curl_url_set(handle.get(), CURLUPART_URL, baseText.c_str(), CURLU_ALLOW_SPACE) != CURLUE_OK ||
      curl_url_set(handle.get(), CURLUPART_URL, locationText.c_str(),
                   CURLU_ALLOW_SPACE | CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return std::nullopt;
  }
  return getPart(handle.get(), CURLUPART_URL);
}

}  // namespace korvane
