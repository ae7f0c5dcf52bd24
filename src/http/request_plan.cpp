#include "http/request_plan.h"

#include "http/error_text.h"
#include "http/http_syntax.h"
#include "http/method.h"
#include "http/request_url.h"

namespace korvane {

Expected<RequestPlan> planRequest(RequestOptions options) {
  auto method = normalizeMethod(options.method);
  if (!method) return Failure{"invalid HTTP method"};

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
  return RequestPlan{std::move(*method), std::move(options.url), std::move(options.headers),
                     std::move(options.body)};
}

}  // namespace korvane
