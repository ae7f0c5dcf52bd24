/*
 * Serves the bulk store over the app's own URI scheme, in both directions. serveBulkRequest first
 * checks that the request comes from the app's document, then sends a GET to handOut, which
 * answers at once, and a POST to takeIn, which starts an Upload. An Upload reads the body through
 * a chain of asynchronous reads on the main loop, and only when the stream ends does it store the
 * text and answer with the id.
 */
#include "shell/bulk_scheme.h"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/gobject_ptr.h"
#include "shell/scheme_response.h"
#include "shell_rules/bulk_requests.h"
#include "text/utf8.h"

namespace korvane {
namespace {

constexpr std::string_view kTextType = "text/plain; charset=utf-8";

void refuse(WebKitURISchemeRequest* request, int status, const char* reason) {
  respond(request, {.status = status, .reason = reason, .noStore = true}, reason);
}

// An absent header gives nullopt, distinct from one that is present but empty. The view borrows
// the request's own header text, so it is good only while the request holds it.
std::optional<std::string_view> header(WebKitURISchemeRequest* request, const char* name) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
  if (!value) return std::nullopt;
  return std::string_view(value);
}

bool fromAppDocument(WebKitURISchemeRequest* request, const PageSecret& secret) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const char* viewUri = view ? webkit_web_view_get_uri(view) : nullptr;
  return isFromAppDocument({.viewUri = viewUri ? viewUri : "",
                            .origin = header(request, "Origin"),
                            .referrer = header(request, "Referer"),
                            .secret = header(request, kSecretHeader)},
                           secret);
}

// Reads a request's body into one string, a chunk at a time, without blocking the main loop;
// owns itself until it has answered.
class Upload {
 public:
  // Ownership passes to the pending read here: release() leaves the object to onRead, which picks
  // it up again. bulk is held by reference and must outlive the upload.
  static void start(WebKitURISchemeRequest* request, GInputStream* body, BulkStore& bulk) {
    auto upload = std::unique_ptr<Upload>(new Upload(request, body, bulk));
    upload.release()->readMore();
  }

 private:
  static constexpr std::size_t kChunk = 1 << 20;

  // The request gets a reference of its own to last until the answer, while body is taken over
  // from the caller. The page is noted now, so the text belongs to the page that was current when
  // the upload began.
  Upload(WebKitURISchemeRequest* request, GInputStream* body, BulkStore& bulk)
      : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))),
        body_(body),
        bulk_(bulk),
        page_(bulk.currentPage()) {}

  void readMore() {
    // Doubling keeps the copies of a growing body to about its size in all.
    if (text_.size() < filled_ + kChunk) text_.resize(std::max(text_.size() * 2, filled_ + kChunk));
    // The read writes straight into text_, so text_ must not be resized until onRead runs; one
    // read at a time is under way.
    g_input_stream_read_async(body_.get(), text_.data() + filled_, kChunk, G_PRIORITY_DEFAULT,
                              nullptr, onRead, this);
  }

  static void onRead(GObject* source, GAsyncResult* result, gpointer self) {
    // Takes the object back, so each return below frees it once the request is answered; only the
    // path that starts another read releases it again.
    std::unique_ptr<Upload> upload(static_cast<Upload*>(self));
    gssize read = g_input_stream_read_finish(G_INPUT_STREAM(source), result, nullptr);
    if (read < 0) return refuse(upload->request_.get(), 400, "Bad Request");
    if (read == 0) return upload->finish();
    upload->filled_ += static_cast<std::size_t>(read);
    upload.release()->readMore();
  }

  void finish() {
    // Cuts off the unused tail of the buffer, which would otherwise become part of the text.
    text_.resize(filled_);
    if (!isValidUtf8(text_)) return refuse(request_.get(), 400, "Bad Request");
    auto id = bulk_.put(page_, std::move(text_));
    // The store gave no id for the page noted at the start.
    if (!id) return refuse(request_.get(), 410, "Gone");
    respond(request_.get(), {.mediaType = kTextType, .noStore = true}, std::move(*id));
  }

  GObjectPtr<WebKitURISchemeRequest> request_;
  GObjectPtr<GInputStream> body_;
  BulkStore& bulk_;
  BulkStore::Page page_;
  std::string text_;
  std::size_t filled_ = 0;
};

void handOut(WebKitURISchemeRequest* request, BulkStore& bulk, std::string_view appPath) {
  // A path without an id and an id with nothing stored under it both end in 404.
  auto id = bulkIdOfPath(appPath);
  auto text = id ? bulk.take(*id) : std::nullopt;
  if (!text) return refuse(request, 404, "Not Found");
  respond(request, {.mediaType = kTextType, .noStore = true}, std::move(*text));
}

void takeIn(WebKitURISchemeRequest* request, BulkStore& bulk, std::string_view appPath) {
  if (appPath != kBulkPath) return refuse(request, 404, "Not Found");
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  // A request without a body gets an empty stream, so it takes the same path: the first read
  // returns 0 and finish() handles empty text.
  if (!body) body = g_memory_input_stream_new();
  Upload::start(request, body, bulk);
}

}  // namespace

void serveBulkRequest(WebKitURISchemeRequest* request, const BulkRoad& road,
                      std::string_view appPath) {
  // Checked before the method and the path, so other callers get the same 403 whatever they ask
  // for.
  if (!fromAppDocument(request, road.secret)) return refuse(request, 403, "Forbidden");
  std::string_view method = webkit_uri_scheme_request_get_http_method(request);
  if (method == "GET") return handOut(request, road.store, appPath);
  if (method == "POST") return takeIn(request, road.store, appPath);
  refuse(request, 405, "Method Not Allowed");
}

}  // namespace korvane
