#pragma once

#include <string>

#include "bridge/page_secret.h"

namespace korvane {

// The page's host API object, window.__KORVANE__ (host_api.js, built into the executable), as
// the script injected before any page script runs. The host's settings (the threshold of the
// bulk road, the window's secret) are handed to it as the argument of the function it runs in,
// a JSON value, never as code.
// bulkPort is the loopback port large answers are fetched from (bulk_server.h), or 0 for the
// app's scheme.
std::string hostApiScript(const PageSecret& secret, int bulkPort);

// Name of the script message channel the host API object posts to.
inline constexpr const char* kBridgeChannelName = "korvane";

}  // namespace korvane
