#pragma once

#include <optional>
#include <string_view>

#include "bridge/page_secret.h"

namespace korvane {

// Where the page sends a large text ahead of its message (POST) and fetches the large texts
// of an answer (GET <path>/<id>), on the app's own scheme.
inline constexpr std::string_view kBulkPath = "/bulk";

// A path under kBulkPath: never a document, only ever answered by the bulk store.
bool isBulkPath(std::string_view appPath);

// The id a GET of appPath names, or nothing when appPath names none.
std::optional<std::string_view> bulkIdOfPath(std::string_view appPath);

// Who asked for a bulk URL, as WebKit tells it: the URI of the web view's document and the
// request's Origin, Referer and secret headers (absent ones as nothing).
struct BulkRequester {
  std::string_view viewUri;
  std::optional<std::string_view> origin;
  std::optional<std::string_view> referrer;
  std::optional<std::string_view> secret;
};

// Only the app's own document may reach the bulk store: the view must show it, whichever of
// Origin and Referer the request carries, at least one, must name it, and the request must
// carry the window's secret. A page of another origin, even inside the app's view, cannot name
// the app as both; a frame of the app's origin without the host API object (a sandboxed
// document may still send the app's document as its Referer) cannot know the secret.
bool isFromAppDocument(const BulkRequester& requester, const PageSecret& secret);

}  // namespace korvane
