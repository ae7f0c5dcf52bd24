#pragma once

#include <string>

#include "http/request_plan.h"
#include "http/request_url.h"

namespace korvane {

// A chain makes at most this many requests, the first included: nine redirects are followed,
// and a redirect answer to the tenth request fails the call.
inline constexpr int kMaxRequestsPerChain = 10;

// 301, 302, 303, 307 and 308: the answers that send the client on to their Location.
bool isRedirectStatus(int status);

// The request that follows a redirect answer. 301 and 302 turn POST into GET and 303 turns
// every method but HEAD into GET, dropping the body and the headers that describe it; 307 and
// 308 resend method and body. Leaving the origin drops Authorization, Cookie and
// Proxy-Authorization, so a credential meant for one server never reaches another, nor goes
// over plain HTTP after being sent over TLS.
RequestPlan followRedirect(RequestPlan previous, int status, std::string nextUrl, bool sameOrigin);

// Same scheme, host and port (a port left out counts as the scheme's default).
bool isSameOrigin(const RequestUrl& from, const RequestUrl& to);

}  // namespace korvane
