/*
 * Builds a finished scheme response from a string and a few header values, passing the string's
 * buffer on through a GBytes and a memory stream.
 */
#include "shell/scheme_response.h"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <memory>
#include <utility>

#include "base/gobject_ptr.h"

namespace korvane {
namespace {

// A GBytes over the string's own buffer; the string goes when WebKit has read it.
GBytes* bytesOver(std::string body) {
  // The string moves to the heap before its data pointer is taken: a short string keeps its
  // characters inside the object, so a pointer taken earlier would not follow the move.
  auto owned = std::make_unique<std::string>(std::move(body));
  const char* data = owned->data();
  std::size_t size = owned->size();
  return g_bytes_new_with_free_func(
      data, size, [](gpointer text) { delete static_cast<std::string*>(text); }, owned.release());
}

}  // namespace

void respond(WebKitURISchemeRequest* request, const SchemeAnswer& answer, std::string body) {
  // The size is read first, since the next line moves body away.
  auto size = static_cast<gint64>(body.size());
  GBytes* bytes = bytesOver(std::move(body));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  // The stream holds its own reference, so the bytes live on until it lets go of them.
  g_bytes_unref(bytes);

  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(response.get(), answer.status, answer.reason);
  webkit_uri_scheme_response_set_content_type(response.get(),
                                              std::string(answer.mediaType).c_str());
  if (answer.noStore) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    // The response takes this reference.
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  }
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace korvane
