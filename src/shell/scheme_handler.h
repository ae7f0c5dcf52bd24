#pragma once

#include <webkit2/webkit2.h>

#include "shell/bulk_scheme.h"

namespace korvane {

inline constexpr const char* kAppScheme = "korvane";

// Serves the embedded UI files from korvane://app/, decompressed, with their media types, and
// the page's bulk content through road, which must outlive the context.
void registerAppScheme(WebKitWebContext* context, const BulkRoad& road);

}  // namespace korvane
