#include "shell/scheme_handler.h"

#include <gio/gio.h>

#include <string>

#include "assets/embedded_assets.h"
#include "desktop/navigation_policy.h"
#include "shell/gobject_ptr.h"

namespace korvane {
namespace {

void respond(WebKitURISchemeRequest* request, int status, const char* reason, std::string body,
             std::string_view mediaType) {
  auto size = static_cast<gint64>(body.size());
  auto* owned = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer data) { delete static_cast<std::string*>(data); },
      owned);
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);

  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(response.get(), status, reason);
  webkit_uri_scheme_response_set_content_type(response.get(), std::string(mediaType).c_str());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void onRequest(WebKitURISchemeRequest* request, gpointer) {
  std::string_view path = appPathOf(webkit_uri_scheme_request_get_uri(request));
  auto bytes = path.empty() ? std::nullopt : loadEmbeddedAsset(path);
  if (!bytes) {
    respond(request, 404, "Not Found", "Not Found", "text/plain");
    return;
  }
  respond(request, 200, "OK", std::move(*bytes), mediaTypeForPath(path));
}

}  // namespace

void registerAppScheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kAppScheme, onRequest, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
}

}  // namespace korvane
