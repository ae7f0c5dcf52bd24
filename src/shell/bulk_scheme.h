#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

#include "bridge/bulk_store.h"
#include "bridge/page_secret.h"

namespace korvane {

// The store the bulk road serves from, and the window's secret that its callers must carry.
struct BulkRoad {
  BulkStore& store;
  const PageSecret& secret;
};

// Answers a request for a bulk path of the app's scheme, for the app's own document only:
// GET <bulk>/<id> hands out the text under id, once; POST <bulk> keeps the request's body
// (UTF-8 text) for the current page and answers with its id.
void serveBulkRequest(WebKitURISchemeRequest* request, const BulkRoad& road,
                      std::string_view appPath);

}  // namespace korvane
