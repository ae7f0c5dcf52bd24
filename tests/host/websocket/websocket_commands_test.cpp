/*
 * Drives the WebSocket commands end to end against a real server in the same process.
 * WebSocketServer runs libsoup on its own thread and main context; Caller dispatches commands
 * through a command table and blocks until the answer arrives. A test connects under an id of its
 * choosing, sends, and repeats ws_read until enough messages or the close have come. Besides the
 * request to stop, two things cross between the threads: the port, handed over once at the start,
 * and the recorded handshake headers, guarded by a mutex. A test that needs a server starts its
 * own, so no connection or header carries over.
 */
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/gobject_ptr.h"
#include "bridge/command_table.h"
#include "commands/websocket_commands.h"

namespace korvane {
namespace {

using namespace std::chrono_literals;

// A WebSocket server on 127.0.0.1, run by libsoup on a thread and loop of its own:
//   /echo   sends every message back
//   /chat   offers the subprotocols chat.v2 and chat.v3
//   /close  closes with 4001 "done here" at the first message
// Anything else has no handler and answers 404.
class WebSocketServer {
 public:
  WebSocketServer() : context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)) {
    std::promise<int> port;
    auto portReady = port.get_future();
    thread_ = std::thread([this, &port] {
      // Must come before the server is made and listens: libsoup attaches its sources to the
      // thread's default context, and this is the one the loop below runs.
      g_main_context_push_thread_default(context_);
      server_.reset(soup_server_new(nullptr, nullptr));
      addHandler("/echo", nullptr);
      // The list ends with a null pointer, which is how libsoup finds its length; the cast is
      // needed because the C parameter isn't const.
      static const char* chat[] = {"chat.v2", "chat.v3", nullptr};
      addHandler("/chat", const_cast<char**>(chat));
      addHandler("/close", nullptr);
      GError* error = nullptr;
      // Port 0 lets the system choose a free port, so servers running side by side don't collide.
      // The chosen port is read back from the server's own address.
      soup_server_listen_local(server_.get(), 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error);
      GSList* uris = soup_server_get_uris(server_.get());
      port.set_value(error || !uris ? 0 : g_uri_get_port(static_cast<GUri*>(uris->data)));
      g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
      if (error) g_error_free(error);
      g_main_loop_run(loop_);
      // The connections and the server belong to this thread's context, so they are released here,
      // after the loop has ended and before the context is popped.
      for (auto* connection : connections_) g_object_unref(connection);
      server_.reset();
      g_main_context_pop_thread_default(context_);
    });
    // Blocks until the thread has made its attempt to listen, so a test can connect as soon as the
    // constructor returns.
    port_ = portReady.get();
  }
  ~WebSocketServer() {
    // The quit is queued as a source on the context and so runs inside the loop. Called directly
    // from here, it could come before g_main_loop_run and be lost, and the join below would hang.
    g_main_context_invoke(
        context_,
        [](gpointer loop) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_);
    // The thread uses the loop and the context until it ends, so they are released only after the
    // join.
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }

  std::string url(const std::string& path) const {
    return "ws://127.0.0.1:" + std::to_string(port_) + path;
  }
  // The request headers of the handshakes the server accepted, by name, in order. The server
  // hears of a handshake after it answered it, so the client may be connected first: this
  // waits for the first such header to be seen, up to a time only a hang reaches.
  std::vector<std::string> seen(const std::string& name) const {
    std::unique_lock lock(mutex_);
    // After a time-out the search below finds nothing, and the caller's comparison fails on an
    // empty list.
    seenChanged_.wait_for(lock, 30s, [&] {
      return std::any_of(seen_.begin(), seen_.end(),
                         [&](const auto& entry) { return entry.first == name; });
    });
    std::vector<std::string> values;
    for (const auto& [key, value] : seen_) {
      if (key == name) values.push_back(value);
    }
    return values;
  }

 private:
  void addHandler(const char* path, char** protocols) {
    soup_server_add_websocket_handler(server_.get(), path, nullptr, protocols, &onConnection, this,
                                      nullptr);
  }

  static void onConnection(SoupServer*, SoupServerMessage* message, const char* path,
                           SoupWebsocketConnection* connection, gpointer data) {
    auto* self = static_cast<WebSocketServer*>(data);
    {
      // This runs on the server's thread while seen() may be reading on the test's. Only seen_
      // needs the lock; connections_ is touched by the server's thread alone.
      std::lock_guard lock(self->mutex_);
      SoupMessageHeaders* headers = soup_server_message_get_request_headers(message);
      for (const char* name : {"X-Token", "Sec-WebSocket-Protocol"}) {
        if (const char* value = soup_message_headers_get_one(headers, name)) {
          self->seen_.emplace_back(name, value);
        }
      }
    }
    self->seenChanged_.notify_all();
    // The handler has to take a reference of its own to keep the connection open after this
    // callback; the thread gives it back when the loop ends.
    self->connections_.push_back(G_OBJECT(g_object_ref(connection)));
    // 64 << 20 is 64 MiB. libsoup's default limit is far below the megabyte message one test
    // sends, and the connection would be closed on it.
    soup_websocket_connection_set_max_incoming_payload_size(connection, 64 << 20);
    bool closes = std::string_view(path) == "/close";
    g_signal_connect(connection, "message",
                     G_CALLBACK(closes ? &WebSocketServer::closeAtFirst : &WebSocketServer::echo),
                     nullptr);
  }
  static void echo(SoupWebsocketConnection* connection, gint type, GBytes* bytes, gpointer) {
    soup_websocket_connection_send_message(connection, static_cast<SoupWebsocketDataType>(type),
                                           bytes);
  }
  static void closeAtFirst(SoupWebsocketConnection* connection, gint, GBytes*, gpointer) {
    soup_websocket_connection_close(connection, 4001, "done here");
  }

  GMainContext* context_;
  GMainLoop* loop_;
  GObjectPtr<SoupServer> server_;
  std::vector<GObject*> connections_;
  // Mutable so that the const seen() can lock and wait.
  mutable std::mutex mutex_;
  mutable std::condition_variable seenChanged_;
  std::vector<std::pair<std::string, std::string>> seen_;
  int port_ = 0;
  std::thread thread_;
};

// The commands through a real table and client, as the bridge calls them.
class Caller {
 public:
  Caller() { registerWebSocketCommands(table_, client_); }

  // Waits for the answer; a call that never answers fails the test after a minute.
  Outcome call(std::string_view command, const Json& arguments) {
    // Shared with the callback so that an answer arriving after the time-out still finds a live
    // promise. The shared pointer also makes the lambda copyable, which a promise itself isn't.
    auto promise = std::make_shared<std::promise<Outcome>>();
    auto future = promise->get_future();
    table_.dispatch(command, arguments,
                    [promise](Outcome outcome) { promise->set_value(std::move(outcome)); });
    if (future.wait_for(1min) != std::future_status::ready)
      return Failure{"no answer within a minute"};
    return future.get();
  }

  Outcome connect(const std::string& id, const std::string& url, Json extra = Json::object()) {
    Json opts = {{"id", id}, {"url", url}};
    // A key in extra replaces the same key in opts or adds a new one.
    for (auto& [key, value] : extra.items()) opts[key] = value;
    return call("ws_connect", Json{{"opts", opts}});
  }
  Outcome send(const std::string& id, const std::string& text) {
    return call("ws_send", Json{{"id", id}, {"text", text}});
  }

  // Reads until count messages have come or the connection closed.
  Json readMessages(const std::string& id, std::size_t count) {
    Json all = Json::array();
    // One read may bring several messages, so the result can hold more than count. The cap on
    // reads keeps empty answers from looping forever.
    for (int reads = 0; reads < 10'000 && all.size() < count; ++reads) {
      Outcome outcome = call("ws_read", Json{{"id", id}});
      if (!outcome) return Json{{"failure", outcome.error()}};
      for (auto& message : (*outcome)["messages"]) all.push_back(message);
      // The closed key is added only when a read reports the close, so a test can ask whether the
      // key is there to learn how the reading ended.
      if (!(*outcome)["closed"].is_null())
        return Json{{"messages", all}, {"closed", (*outcome)["closed"]}};
    }
    return Json{{"messages", all}};
  }

 private:
  WebSocketClient client_;  // before the table, so it outlives the handlers that use it
  CommandTable table_;
};

TEST(WebSocketCommands, TextAndJsonGoBothWays) {
  WebSocketServer server;
  Caller caller;
  Outcome connected = caller.connect("ws-1", server.url("/echo"));
  ASSERT_TRUE(connected) << connected.error();
  // No subprotocol was asked for, and the answer says so with null, not with an empty string.
  EXPECT_EQ((*connected)["protocol"], nullptr);
  EXPECT_EQ((*connected)["headers"]["upgrade"], "websocket");

  // The empty text must arrive as a message of its own, and the last one has characters of two and
  // three UTF-8 bytes.
  const std::vector<std::string> sent = {"hello", R"({"n":1,"list":[true,null]})", "", "héllo ☃"};
  for (const auto& text : sent) ASSERT_TRUE(caller.send("ws-1", text)) << text;
  Json read = caller.readMessages("ws-1", sent.size());
  ASSERT_EQ(read["messages"].size(), sent.size()) << read.dump();
  for (std::size_t index = 0; index < sent.size(); ++index) {
    EXPECT_EQ(read["messages"][index]["type"], "text");
    EXPECT_EQ(read["messages"][index]["data"], sent[index]);
    EXPECT_TRUE(read["messages"][index]["at"].is_number_integer());
  }
}

TEST(WebSocketCommands, AMegabyteMessageComesBackWhole) {
  WebSocketServer server;
  Caller caller;
  ASSERT_TRUE(caller.connect("big", server.url("/echo")));
  std::string text(1 << 20, 'x');
  // A letter every 997 bytes, moving on by 997 % 26 = 9 each time (a, j, s), makes a lost or
  // misplaced part of the message show.
  for (std::size_t index = 0; index < text.size(); index += 997) text[index] = 'a' + index % 26;
  ASSERT_TRUE(caller.send("big", text));
  Json read = caller.readMessages("big", 1);
  ASSERT_EQ(read["messages"].size(), 1u) << read.dump().substr(0, 300);
  // Compared inside EXPECT_TRUE so that a mismatch doesn't print two strings of a megabyte each.
  EXPECT_TRUE(read["messages"][0]["data"] == text);
}

TEST(WebSocketCommands, EveryCloseIsReadOnceWithItsCodeAndReason) {
  WebSocketServer server;
  Caller caller;
  // The server closes.
  ASSERT_TRUE(caller.connect("closing", server.url("/close")));
  ASSERT_TRUE(caller.send("closing", "bye?"));
  // The /close handler sends no message, so the count of 1 is never reached and the reading ends
  // with the close.
  Json read = caller.readMessages("closing", 1);
  ASSERT_TRUE(read.contains("closed")) << read.dump();
  EXPECT_EQ(read["closed"]["code"], 4001);
  EXPECT_EQ(read["closed"]["reason"], "done here");
  EXPECT_EQ(read["closed"]["error"], nullptr);

  // The user closes, with a code and reason the server sends back.
  ASSERT_TRUE(caller.connect("leaving", server.url("/echo")));
  ASSERT_TRUE(
      caller.call("ws_close", Json{{"id", "leaving"}, {"code", 4002}, {"reason", "later"}}));
  read = caller.readMessages("leaving", 1);
  ASSERT_TRUE(read.contains("closed")) << read.dump();
  EXPECT_EQ(read["closed"]["code"], 4002);

  // Once its close has been read, an id is unknown again and answers just like nobody, which was
  // never opened.
  for (const char* id : {"closing", "leaving", "nobody"}) {
    Outcome after = caller.call("ws_read", Json{{"id", id}});
    ASSERT_FALSE(after) << id;
    EXPECT_EQ(after.error(), "no WebSocket connection under that id") << id;
    Outcome send = caller.send(id, "x");
    ASSERT_FALSE(send) << id;
    EXPECT_EQ(send.error(), "the WebSocket connection is not open") << id;
  }
}

TEST(WebSocketCommands, ARefusedOrImpossibleConnectionSaysWhy) {
  WebSocketServer server;
  Caller caller;
  // In order: a path without a handler, a scheme that isn't WebSocket, and an address whose
  // bracket is never closed.
  const std::pair<std::string, std::string> cases[] = {
      {server.url("/nothing"), "the server refused the upgrade: 404 Not Found"},
      {"http://127.0.0.1/", "a WebSocket URL starts with ws:// or wss://"},
      {"ws://[::1", "invalid WebSocket URL: ws://[::1"},
  };
  for (const auto& [url, failure] : cases) {
    Outcome outcome = caller.connect("refused", url);
    ASSERT_FALSE(outcome) << url;
    EXPECT_EQ(outcome.error(), failure) << url;
  }
  // The address is good, so the line break in the header's value is the only thing to refuse; sent
  // as it is, it would end the header line early.
  Outcome badHeader =
      caller.connect("refused", server.url("/echo"), Json{{"headers", {{"X-Bad", "a\nb"}}}});
  ASSERT_FALSE(badHeader);
  EXPECT_EQ(badHeader.error(), "invalid header: X-Bad");
}

TEST(WebSocketCommands, SubprotocolsAndHeadersReachTheServer) {
  WebSocketServer server;
  Caller caller;
  // The client offers v1 and v2 and the server knows v2 and v3, so chat.v2 is the only one they
  // share.
  Outcome connected = caller.connect(
      "chat", server.url("/chat"),
      Json{{"protocols", {"chat.v1", "chat.v2"}}, {"headers", {{"X-Token", "t-1"}}}});
  ASSERT_TRUE(connected) << connected.error();
  EXPECT_EQ((*connected)["protocol"], "chat.v2");
  EXPECT_EQ((*connected)["headers"]["sec-websocket-protocol"], "chat.v2");
  EXPECT_EQ(server.seen("X-Token"), std::vector<std::string>{"t-1"});
  // The client's whole offer travels as one header, joined by a comma.
  EXPECT_EQ(server.seen("Sec-WebSocket-Protocol"), std::vector<std::string>{"chat.v1, chat.v2"});
}

// No server is started: each case must fail on its arguments alone, before a connection matters.
// The close code 99 lies below the lowest allowed, 1000.
TEST(WebSocketCommands, ArgumentRules) {
  Caller caller;
  const std::tuple<std::string, Json, std::string> cases[] = {
      {"ws_connect", Json::object(),
       "invalid args `opts` for command `ws_connect`: command ws_connect missing required key "
       "opts"},
      {"ws_connect", Json{{"opts", {{"id", "a"}}}},
       "invalid args `opts` for command `ws_connect`: missing field `url`"},
      {"ws_connect", Json{{"opts", {{"id", "a"}, {"url", "ws://x/"}, {"protocols", "chat"}}}},
       "invalid args `opts` for command `ws_connect`: invalid type: string \"chat\", expected a "
       "sequence"},
      {"ws_send", Json{{"id", "a"}},
       "invalid args `text` for command `ws_send`: command ws_send missing required key text"},
      {"ws_close", Json{{"id", "a"}, {"code", 99}},
       "invalid args `code` for command `ws_close`: a close code is a whole number from 1000 to "
       "4999"},
  };
  for (const auto& [command, arguments, failure] : cases) {
    Outcome outcome = caller.call(command, arguments);
    ASSERT_FALSE(outcome) << failure;
    EXPECT_EQ(outcome.error(), failure);
  }
}

}  // namespace
}  // namespace korvane
