/*
 * Runs WebSocket connections on a private GLib thread and lets the caller pull what arrives. The
 * public calls go through post to that thread and find their Connection by id. connect starts the
 * handshake and parks its reply in the Connection; onConnected takes it out, hooks up the signal
 * handlers and answers. The handlers then pile up messages and at last the close, and a waiting
 * read or the next one takes the whole pile. A Connection ends when a read has delivered its
 * close, its connect fails or is cancelled, its id is reused or the client is destroyed.
 */
#include "websocket/websocket_client.h"

#include <libsoup/soup.h>
#include <netinet/in.h>
#include <netinet/tcp.h>

#include <cstdint>
#include <optional>

#include "base/gobject_ptr.h"
#include "http/http_syntax.h"

namespace korvane {
namespace {

// Messages larger than libsoup's default of 128 KiB are common (a document, a batch); the
// page is told of anything up to this.
constexpr guint64 kMaxIncomingMessageBytes = guint64{64} << 20;
// Received messages the page has not read yet; beyond this the connection is closed rather
// than grow without end.
constexpr std::size_t kMaxUnreadBytes = std::size_t{256} << 20;

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

std::int64_t nowMilliseconds() { return g_get_real_time() / 1000; }

// libsoup sends the handshake as HTTP: ws: and wss: are http: and https: on the wire.
std::optional<std::string> handshakeUrl(const std::string& url) {
  auto startsWithScheme = [&](std::string_view scheme) {
    return url.size() > scheme.size() &&
           equalsIgnoringAsciiCase(url.substr(0, scheme.size()), scheme);
  };
  if (startsWithScheme("ws://")) return "http://" + url.substr(5);
  if (startsWithScheme("wss://")) return "https://" + url.substr(6);
  return std::nullopt;
}

// Messages are small and answered at once: without this each small write would wait for the
// peer's delayed acknowledgement of the one before (some 40 ms on Linux).
void sendWithoutDelay(SoupMessage*, GSocketClientEvent event, GIOStream* connection, gpointer) {
  // At this stage the stream is still the bare TCP connection, before any TLS wraps it, so its
  // socket can be reached. A failure to set the option is ignored, as it costs only speed.
  if (event != G_SOCKET_CLIENT_CONNECTED || !G_IS_SOCKET_CONNECTION(connection)) return;
  GSocket* socket = g_socket_connection_get_socket(G_SOCKET_CONNECTION(connection));
  g_socket_set_option(socket, IPPROTO_TCP, TCP_NODELAY, 1, nullptr);
}

Json handshakeHeaders(SoupMessageHeaders* headers) {
  Json object = Json::object();
  SoupMessageHeadersIter iter;
  soup_message_headers_iter_init(&iter, headers);
  const char* name = nullptr;
  const char* value = nullptr;
  while (soup_message_headers_iter_next(&iter, &name, &value)) {
    // Names are lowercased, so X-Id and x-id share one key, and a field that occurs more than once
    // keeps the last value that passes the check.
    if (isVisibleAsciiHeaderValue(value)) object[asciiLowercase(name)] = value;
  }
  return object;
}

}  // namespace

// One connection from its connect to its end. socket is null while the handshake runs, which is
// how sendText and close tell the two stages apart. The signal handlers hold a plain pointer to
// this object, so it must keep its address, which the unique_ptr in the map ensures.
struct WebSocketClient::Connection {
  WebSocketClient* client = nullptr;
  std::string id;
  std::uint64_t serial = 0;
  GObjectPtr<SoupSession> session;
  GObjectPtr<SoupMessage> message;
  GObjectPtr<GCancellable> cancellable;
  GObjectPtr<SoupWebsocketConnection> socket;
  Reply connectReply;
  // What the page has not read yet.
  Json messages = Json::array();
  std::size_t unreadBytes = 0;
  std::optional<Json> closed;
  std::string error;
  // At most one read waits, and only while there is no news.
  Reply waitingRead;

  ~Connection() {
    if (socket) {
      // Disconnected first, so that closing or dropping the socket cannot call a handler on this
      // half-destroyed object.
      g_signal_handlers_disconnect_by_data(socket.get(), this);
      if (soup_websocket_connection_get_state(socket.get()) == SOUP_WEBSOCKET_STATE_OPEN) {
        soup_websocket_connection_close(socket.get(), SOUP_WEBSOCKET_CLOSE_GOING_AWAY, nullptr);
      }
    }
    // Stops a handshake still under way. If its onConnected still runs, it finds the entry gone or
    // holding another serial.
    if (cancellable) g_cancellable_cancel(cancellable.get());
    if (connectReply) connectReply(Failure{"cancelled"});
    if (waitingRead) waitingRead(Failure{"cancelled"});
  }

  bool hasNews() const { return !messages.empty() || closed.has_value(); }

  Json takeNews() {
    Json answer = Json::object();
    answer["messages"] = std::exchange(messages, Json::array());
    unreadBytes = 0;
    answer["closed"] = closed ? *closed : Json(nullptr);
    return answer;
  }

  // A read that carried the close leaves nothing more to read: the connection goes, though
  // not from inside its own signal.
  void answerWaitingRead() {
    if (!waitingRead || !hasNews()) return;
    Json answer = takeNews();
    bool ended = !answer["closed"].is_null();
    std::exchange(waitingRead, nullptr)(std::move(answer));
    if (!ended) return;
    client->post([owner = client, id = id, serial = serial] {
      if (Connection* connection = owner->find(id); connection && connection->serial == serial) {
        owner->forget(id);
      }
    });
  }

  static void onMessage(SoupWebsocketConnection* socket, gint type, GBytes* bytes, gpointer data) {
    auto* self = static_cast<Connection*>(data);
    gsize size = 0;
    const auto* raw = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    Json message = Json::object();
    if (type == SOUP_WEBSOCKET_DATA_TEXT) {
      message["type"] = "text";
      // An empty message may come with a null pointer, which std::string must not be given.
      message["data"] = std::string(raw ? raw : "", size);
    } else {
      GCharPtr encoded(g_base64_encode(reinterpret_cast<const guchar*>(raw), size));
      message["type"] = "binary";
      message["data"] = std::string(encoded.get());
    }
    message["at"] = nowMilliseconds();
    self->messages.push_back(std::move(message));
    self->unreadBytes += size;
    // Exactly 256 MiB unread still passes; one byte more does not. The message that crosses the
    // limit is kept, so a read still gets it. A waiting read empties the pile at each message, so
    // only what arrives between reads adds up.
    if (self->unreadBytes > kMaxUnreadBytes) {
      self->error = "the page fell behind reading the messages";
      soup_websocket_connection_close(socket, SOUP_WEBSOCKET_CLOSE_POLICY_VIOLATION,
                                      "reader too slow");
    }
    self->answerWaitingRead();
  }

  static void onError(SoupWebsocketConnection*, GError* error, gpointer data) {
    auto* self = static_cast<Connection*>(data);
    // The first error wins: when the unread limit ended the connection, a later error does not
    // hide that text.
    if (self->error.empty()) self->error = error->message;
  }

  static void onClosed(SoupWebsocketConnection* socket, gpointer data) {
    auto* self = static_cast<Connection*>(data);
    Json closed = Json::object();
    closed["code"] = soup_websocket_connection_get_close_code(socket);
    const char* reason = soup_websocket_connection_get_close_data(socket);
    closed["reason"] = reason ? reason : "";
    closed["error"] = self->error.empty() ? Json(nullptr) : Json(self->error);
    self->closed = std::move(closed);
    self->answerWaitingRead();
  }
};

namespace {

struct ConnectAttempt {
  WebSocketClient* client;
  std::string id;
  std::uint64_t serial;
};

}  // namespace

WebSocketClient::WebSocketClient()
    : context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)) {
  thread_ = std::thread([this] {
    // libsoup delivers its callbacks to the default context of the thread that uses it, so this
    // must be in place before the first job runs.
    g_main_context_push_thread_default(context_);
    g_main_loop_run(loop_);
    g_main_context_pop_thread_default(context_);
  });
}

WebSocketClient::~WebSocketClient() {
  // The connections go on their own thread, where their objects were made; then the loop ends.
  post([this] {
    connections_.clear();
    // Asked for from a job, so the loop is surely running: g_main_loop_run sets the running flag
    // itself, and a quit before that would be lost.
    g_main_loop_quit(loop_);
  });
  // The thread uses context_ and loop_ until it returns, so they may be released only after the
  // join.
  thread_.join();
  // Sources still queued (a late job) are dropped with the context; they never ran.
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

void WebSocketClient::post(std::function<void()> job) {
  // release() passes the job to GLib, whose destroy function frees it whether it ran or was
  // dropped with the context.
  auto owned = std::make_unique<std::function<void()>>(std::move(job));
  g_main_context_invoke_full(
      context_, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      owned.release(), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

WebSocketClient::Connection* WebSocketClient::find(const std::string& id) {
  auto found = connections_.find(id);
  return found == connections_.end() ? nullptr : found->second.get();
}

// Erasing destroys the Connection, which closes an open socket, cancels a handshake and answers
// pending replies with "cancelled". An unknown id does nothing.
void WebSocketClient::forget(const std::string& id) { connections_.erase(id); }

void WebSocketClient::connect(WebSocketOptions options, Reply reply) {
  post([this, options = std::move(options), reply = std::move(reply)]() mutable {
    static std::uint64_t serials = 0;
    auto url = handshakeUrl(options.url);
    if (!url) {
      reply(Failure{"a WebSocket URL starts with ws:// or wss://"});
      return;
    }
    for (const auto& [name, value] : options.headers) {
      if (!isToken(name) || !isSendableHeaderValue(value)) {
        reply(Failure{"invalid header: " + name});
        return;
      }
    }
    GObjectPtr<SoupMessage> message(soup_message_new("GET", url->c_str()));
    if (!message) {
      reply(Failure{"invalid WebSocket URL: " + options.url});
      return;
    }
    // The checks above come first, so a bad URL or header leaves an existing connection under this
    // id untouched.
    forget(options.id);
    auto connection = std::make_unique<Connection>();
    connection->client = this;
    connection->id = options.id;
    connection->serial = ++serials;
    connection->session.reset(soup_session_new());
    connection->cancellable.reset(g_cancellable_new());
    g_signal_connect(message.get(), "network-event", G_CALLBACK(&sendWithoutDelay), nullptr);
    SoupMessageHeaders* headers = soup_message_get_request_headers(message.get());
    for (const auto& [name, value] : options.headers) {
      soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    std::vector<char*> protocols;
    for (auto& protocol : options.protocols) protocols.push_back(protocol.data());
    protocols.push_back(nullptr);
    connection->message = std::move(message);
    connection->connectReply = std::move(reply);
    // The attempt carries id and serial instead of a pointer, since the Connection can be gone, or
    // replaced under the same id, by the time the callback runs.
    auto attempt =
        std::make_unique<ConnectAttempt>(ConnectAttempt{this, options.id, connection->serial});
    soup_session_websocket_connect_async(
        connection->session.get(), connection->message.get(), nullptr,
        options.protocols.empty() ? nullptr : protocols.data(), G_PRIORITY_DEFAULT,
        connection->cancellable.get(), &WebSocketClient::onConnected, attempt.release());
    // The callback comes from a later turn of this loop, so storing the entry after the start is
    // early enough.
    connections_[options.id] = std::move(connection);
  });
}

void WebSocketClient::onConnected(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ConnectAttempt> attempt(static_cast<ConnectAttempt*>(data));
  GError* rawError = nullptr;
  GObjectPtr<SoupWebsocketConnection> socket(
      soup_session_websocket_connect_finish(SOUP_SESSION(source), result, &rawError));
  ErrorPtr error(rawError);
  WebSocketClient* client = attempt->client;
  Connection* connection = client->find(attempt->id);
  // Closed or replaced meanwhile: its reply was given then.
  if (!connection || connection->serial != attempt->serial) return;

  // Taken out first: forget below destroys the connection, and its destructor would otherwise
  // answer this connect with "cancelled".
  Reply reply = std::exchange(connection->connectReply, nullptr);
  if (!socket) {
    std::string text = error ? error->message : "the connection failed";
    if (error && error->domain == SOUP_WEBSOCKET_ERROR &&
        error->code == SOUP_WEBSOCKET_ERROR_NOT_WEBSOCKET) {
      // The server answered with ordinary HTTP, and its status, such as "404 Not Found", says more
      // than libsoup's error. It has to be read before forget releases the message.
      guint status = soup_message_get_status(connection->message.get());
      const char* phrase = soup_message_get_reason_phrase(connection->message.get());
      text = "the server refused the upgrade: " + std::to_string(status) +
             (phrase && *phrase ? std::string(" ") + phrase : std::string());
    }
    client->forget(attempt->id);
    reply(Failure{std::move(text)});
    return;
  }
  // The limit and the handlers are set in the same turn of the loop that delivers the socket, so
  // no message can arrive before them.
  soup_websocket_connection_set_max_incoming_payload_size(socket.get(), kMaxIncomingMessageBytes);
  g_signal_connect(socket.get(), "message", G_CALLBACK(&Connection::onMessage), connection);
  g_signal_connect(socket.get(), "error", G_CALLBACK(&Connection::onError), connection);
  g_signal_connect(socket.get(), "closed", G_CALLBACK(&Connection::onClosed), connection);
  Json answer = Json::object();
  const char* protocol = soup_websocket_connection_get_protocol(socket.get());
  answer["protocol"] = protocol ? Json(protocol) : Json(nullptr);
  answer["headers"] =
      handshakeHeaders(soup_message_get_response_headers(connection->message.get()));
  connection->socket = std::move(socket);
  reply(std::move(answer));
}

void WebSocketClient::sendText(std::string id, std::string text, Reply reply) {
  post([this, id = std::move(id), text = std::move(text), reply = std::move(reply)] {
    Connection* connection = find(id);
    if (!connection || !connection->socket ||
        soup_websocket_connection_get_state(connection->socket.get()) !=
            SOUP_WEBSOCKET_STATE_OPEN) {
      reply(Failure{"the WebSocket connection is not open"});
      return;
    }
    // send_text takes a C string: the length is given so that a NUL inside survives.
    GBytes* bytes = g_bytes_new(text.data(), text.size());
    soup_websocket_connection_send_message(connection->socket.get(), SOUP_WEBSOCKET_DATA_TEXT,
                                           bytes);
    g_bytes_unref(bytes);
    // Says that the message was handed to libsoup, not that the peer has received it.
    reply(Json(nullptr));
  });
}

void WebSocketClient::read(std::string id, Reply reply) {
  post([this, id = std::move(id), reply = std::move(reply)]() mutable {
    Connection* connection = find(id);
    if (!connection) {
      reply(Failure{"no WebSocket connection under that id"});
      return;
    }
    if (connection->waitingRead) {
      reply(Failure{"a read of this connection is already waiting"});
      return;
    }
    // This also covers a connection still in its handshake: the read waits for the first message,
    // or gets "cancelled" if the handshake fails.
    if (!connection->hasNews()) {
      connection->waitingRead = std::move(reply);
      return;
    }
    Json answer = connection->takeNews();
    bool ended = !answer["closed"].is_null();
    // The close is handed out once; a further read under this id fails until a new connect.
    if (ended) forget(id);
    reply(std::move(answer));
  });
}

void WebSocketClient::close(std::string id, int code, std::string reason, Reply reply) {
  post([this, id = std::move(id), code, reason = std::move(reason), reply = std::move(reply)] {
    Connection* connection = find(id);
    if (connection && !connection->socket) {
      forget(id);  // a connect under way: its reply says "cancelled"
    } else if (connection && soup_websocket_connection_get_state(connection->socket.get()) ==
                                 SOUP_WEBSOCKET_STATE_OPEN) {
      soup_websocket_connection_close(connection->socket.get(), static_cast<gushort>(code),
                                      reason.empty() ? nullptr : reason.c_str());
    }
    // An unknown or already closed id gets the same answer, so closing twice is no error. An open
    // connection stays in the map so that a read can still collect its close.
    reply(Json(nullptr));
  });
}

}  // namespace korvane
