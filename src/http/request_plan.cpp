/*
 * Turns read options into a checked RequestPlan, stopping at the first problem. Only the CA files
 * are touched on disk, and their contents are gathered into one PEM text so that the plan no
 * longer depends on those files. The options are moved into the plan only at the end, because the
 * error texts need the URL until then.
 */
#include "http/request_plan.h"

#include "files/file_io.h"
#include "http/error_text.h"
#include "http/http_syntax.h"
#include "http/method.h"
#include "http/request_url.h"

namespace korvane {

Expected<RequestPlan> planRequest(RequestOptions options) {
  auto method = normalizeMethod(options.method);
  if (!method) return Failure{"invalid HTTP method"};

  // Parsing serves only as a check here. The plan keeps the URL as the page wrote it, without the
  // escapes that parseRequestUrl adds to its own handle.
  if (auto url = parseRequestUrl(options.url); !url) {
    return Failure{errorText(ErrorKind::Builder, options.url, url.error())};
  }
  for (const auto& [name, value] : options.headers) {
    if (!isToken(name)) {
      return Failure{errorText(ErrorKind::Builder, options.url, "invalid HTTP header name")};
    }
    if (!isSendableHeaderValue(value)) {
      return Failure{errorText(ErrorKind::Builder, options.url, "failed to parse header value")};
    }
  }
  std::string certificates;
  if (options.network) {
    for (const auto& file : options.network->tls.caFiles) {
      auto text = readWholeFile(file);
      if (!text) {
        return Failure{errorText(ErrorKind::Builder, options.url,
                                 "cannot read the CA certificate file " + file + ": " + text.error())};
      }
      // Looks for the marker only; the certificate itself is not decoded.
      if (text->find("-----BEGIN CERTIFICATE-----") == std::string::npos) {
        return Failure{errorText(ErrorKind::Builder, options.url,
                                 "the CA certificate file " + file + " holds no PEM certificate")};
      }
      certificates += *text;
      // Keeps the END line of a file without a final newline from running into the next file's
      // BEGIN line.
      certificates += "\n";
    }
  }
  return RequestPlan{std::move(*method),       std::move(options.url),
                     std::move(options.headers), std::move(options.body),
                     std::move(options.network), std::move(certificates),
                     options.streamEvents};
}

}  // namespace korvane
