#pragma once

namespace korvane {

// The page's host API object, window.__KORVANE__, injected before any page script runs.
extern const char* const kHostApiScript;

// Name of the script message channel the host API object posts to.
inline constexpr const char* kBridgeChannelName = "korvane";

}  // namespace korvane
