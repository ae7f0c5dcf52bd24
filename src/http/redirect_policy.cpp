/*
 * Decides what counts as a redirect and builds the request that follows one. followRedirect works
 * on a plan it owns and makes two independent changes: one for a switch to GET, one for leaving
 * the origin.
 */
#include "http/redirect_policy.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "http/http_syntax.h"

namespace korvane {
namespace {

// Removes all headers with a listed name in any letter case, repeated ones included.
void removeHeaders(RequestPlan& plan, std::initializer_list<std::string_view> names) {
  std::erase_if(plan.headers, [&](const auto& header) {
    return std::any_of(names.begin(), names.end(), [&](std::string_view name) {
      return equalsIgnoringAsciiCase(header.first, name);
    });
  });
}

}  // namespace

bool isRedirectStatus(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

RequestPlan followRedirect(RequestPlan previous, int status, std::string nextUrl, bool sameOrigin) {
  RequestPlan next = std::move(previous);
  next.url = std::move(nextUrl);

  // A 301 answer to PUT stays PUT, while a 303 answer to PUT becomes GET.
  bool becomesGet = ((status == 301 || status == 302) && next.method == "POST") ||
                    (status == 303 && next.method != "HEAD");
  if (becomesGet) {
    next.method = "GET";
    next.body.reset();
    removeHeaders(next, {"Content-Type", "Content-Length", "Content-Encoding", "Content-Language",
                         "Content-Location", "Transfer-Encoding"});
  }
  if (!sameOrigin) removeHeaders(next, {"Authorization", "Cookie", "Proxy-Authorization"});
  return next;
}

// Relies on parseRequestUrl having lower-cased scheme and host and filled in the default port.
bool isSameOrigin(const RequestUrl& from, const RequestUrl& to) {
  return from.scheme == to.scheme && from.host == to.host && from.port == to.port;
}

}  // namespace korvane
