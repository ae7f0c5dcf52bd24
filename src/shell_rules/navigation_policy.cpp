#include "shell_rules/navigation_policy.h"

#include "shell_rules/bulk_requests.h"

namespace korvane {

std::string_view appPathOf(std::string_view uri) {
  if (!uri.starts_with(kAppOrigin)) return {};
  std::string_view rest = uri.substr(kAppOrigin.size());
  if (rest.empty() || rest == "/") return "/index.html";
  if (rest.front() != '/') return {};  // "korvane://apple/..." is another host
  return rest.substr(0, rest.find_first_of("?#"));
}

bool isAppDocumentUri(std::string_view uri) {
  std::string_view path = appPathOf(uri);
  // Bulk content is handed to the page's script, never shown in its place.
  return !path.empty() && !isBulkPath(path);
}

bool isAppGeneratedFileUri(std::string_view uri) {
  constexpr std::string_view kBlobPrefix = "blob:";
  return uri.starts_with(kBlobPrefix) && uri.substr(kBlobPrefix.size()).starts_with(kAppOrigin) &&
         uri.substr(kBlobPrefix.size() + kAppOrigin.size()).starts_with("/");
}

}  // namespace korvane
