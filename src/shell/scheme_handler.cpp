/*
 * Requests on the app's scheme are routed by path: bulk paths go to the bulk road, the others are
 * looked up among the embedded assets, and what is not found there gets a 404.
 */
#include "shell/scheme_handler.h"

#include <string>
#include <utility>

#include "assets/embedded_assets.h"
#include "shell/bulk_scheme.h"
#include "shell/scheme_response.h"
#include "shell_rules/bulk_requests.h"
#include "shell_rules/navigation_policy.h"

namespace korvane {
namespace {

void onRequest(WebKitURISchemeRequest* request, gpointer road) {
  std::string_view path = appPathOf(webkit_uri_scheme_request_get_uri(request));
  if (isBulkPath(path)) {
    serveBulkRequest(request, *static_cast<const BulkRoad*>(road), path);
    return;
  }
  // An empty path means the URI is not on the app's origin; it ends in the same 404 as an unknown
  // asset.
  auto bytes = path.empty() ? std::nullopt : loadEmbeddedAsset(path);
  if (!bytes) {
    respond(request, {.status = 404, .reason = "Not Found"}, "Not Found");
    return;
  }
  respond(request, {.mediaType = mediaTypeForPath(path)}, std::move(*bytes));
}

}  // namespace

void registerAppScheme(WebKitWebContext* context, const BulkRoad& road) {
  // The cast only fits the gpointer parameter; onRequest reads the road back as const.
  webkit_web_context_register_uri_scheme(context, kAppScheme, onRequest,
                                         const_cast<BulkRoad*>(&road), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
}

}  // namespace korvane
