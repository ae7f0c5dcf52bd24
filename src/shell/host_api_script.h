#pragma once

#include <string>

namespace korvane {

// The page's host API object, window.__KORVANE__ (host_api.js, built into the executable), as
// the script injected before any page script runs. The host's settings are handed to it as
// the argument of the function it runs in, a JSON value, never as code.
std::string hostApiScript();

// Name of the script message channel the host API object posts to.
inline constexpr const char* kBridgeChannelName = "korvane";

}  // namespace korvane
