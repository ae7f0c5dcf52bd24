/*
 * Recognises bulk paths, cuts the id out of them and judges whether a request comes from the app's
 * own document.
 */
#include "shell_rules/bulk_requests.h"

#include "bridge/bulk_store.h"
#include "shell_rules/navigation_policy.h"

namespace korvane {

bool isBulkPath(std::string_view appPath) {
  // The slash test keeps "/bulky" out while "/bulk" and "/bulk/x" pass.
  return appPath == kBulkPath ||
         (appPath.starts_with(kBulkPath) && appPath.substr(kBulkPath.size()).starts_with('/'));
}

std::optional<std::string_view> bulkIdOfPath(std::string_view appPath) {
  // The extra 1 is the slash, so neither "/bulk" nor "/bulk/" names an id.
  if (!isBulkPath(appPath) || appPath.size() <= kBulkPath.size() + 1) return std::nullopt;
  std::string_view id = appPath.substr(kBulkPath.size() + 1);
  if (!isBulkIdShape(id)) return std::nullopt;
  return id;
}

bool isFromAppDocument(const BulkRequester& requester, const PageSecret& secret) {
  if (!isAppDocumentUri(requester.viewUri)) return false;
  if (!secret.matches(requester.secret)) return false;
  if (!requester.origin && !requester.referrer) return false;
  if (requester.origin && *requester.origin != kAppOrigin) return false;
  return !requester.referrer || isAppDocumentUri(*requester.referrer);
}

}  // namespace korvane
