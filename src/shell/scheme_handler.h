#pragma once

#include <webkit2/webkit2.h>

namespace korvane {

inline constexpr const char* kAppScheme = "korvane";

// Serves the embedded UI files from korvane://app/, decompressed, with their media types.
void registerAppScheme(WebKitWebContext* context);

}  // namespace korvane
