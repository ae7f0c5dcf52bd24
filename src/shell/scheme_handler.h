#pragma once

#include <webkit2/webkit2.h>

#include "bridge/bulk_store.h"

namespace korvane {

inline constexpr const char* kAppScheme = "korvane";

// Serves the embedded UI files from korvane://app/, decompressed, with their media types, and
// the page's bulk content from bulk, which must outlive the context.
void registerAppScheme(WebKitWebContext* context, BulkStore& bulk);

}  // namespace korvane
