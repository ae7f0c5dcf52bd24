#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bridge/command_table.h"

namespace korvane {

// What ws_connect asks for: the URL (ws: or wss:), the request's header fields in order, and
// the subprotocols offered.
struct WebSocketOptions {
  std::string id;
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::string> protocols;
};

// WebSocket connections through libsoup on one thread of their own, which runs its own GLib
// main context: nothing waits on the window's loop, and libsoup's objects are touched by that
// thread alone. Every call is queued onto it and answered from it. Like the HTTP engine's
// streams, received messages are pulled: read answers with all that came since the last read,
// or waits for the next message or the close.
class WebSocketClient {
 public:
  WebSocketClient();
  ~WebSocketClient();
  WebSocketClient(const WebSocketClient&) = delete;
  WebSocketClient& operator=(const WebSocketClient&) = delete;

  // Answers at the handshake's end: {protocol, headers} or the failure ("the server refused
  // the upgrade: 403 Forbidden"). A connection under the same id is closed first.
  void connect(WebSocketOptions options, Reply reply);
  void sendText(std::string id, std::string text, Reply reply);
  // {messages: [{type: "text"|"binary", data, at}], closed: null | {code, reason, error}};
  // binary data comes as base64, `at` is the arrival in milliseconds since the epoch.
  void read(std::string id, Reply reply);
  // Starts the closing handshake (or stops a connect under way); the read sees the close.
  void close(std::string id, int code, std::string reason, Reply reply);

  struct Connection;

 private:
  void post(std::function<void()> job);
  Connection* find(const std::string& id);
  void forget(const std::string& id);
  static void onConnected(GObject* source, GAsyncResult* result, gpointer data);

  GMainContext* context_;
  GMainLoop* loop_;
  std::thread thread_;
  // Touched only on the connections' thread.
  std::unordered_map<std::string, std::unique_ptr<Connection>> connections_;
};

}  // namespace korvane
