#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace korvane::testing {

// One request as the server read it off the socket.
struct ReceivedRequest {
  std::string head;  // request line and header lines, up to and including the blank line
  std::string body;

  std::string requestLine() const;
  // The first field of that name (any letter case), without surrounding white space.
  std::optional<std::string> header(std::string_view name) const;
};

// A listening TCP socket on 127.0.0.1 with a port of the system's choosing.
class ListeningSocket {
 public:
  ListeningSocket();
  ~ListeningSocket();
  ListeningSocket(const ListeningSocket&) = delete;
  ListeningSocket& operator=(const ListeningSocket&) = delete;

  int port() const { return port_; }
  // The next connection, or -1 when none came within the wait.
  int accept(std::chrono::milliseconds wait);

 private:
  int fd_ = -1;
  int port_ = 0;
};

// The server's side of one connection, handed to the script once the request has been read.
class Connection {
 public:
  Connection(int fd, ReceivedRequest request) : fd_(fd), request_(std::move(request)) {}
  const ReceivedRequest& request() const { return request_; }
  void send(std::string_view bytes);
  void pause(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }
  // Returns once the client has closed its end: a server that never answers, without a
  // sleep of its own. Bounded by the server's read limit.
  void waitUntilClosed();

 private:
  int fd_;
  ReceivedRequest request_;
};

// A scripted HTTP server on loopback that writes exactly the bytes its script gives: each
// connection's request is read, the script answers, and the connection is closed when the
// script returns. It stops by itself after maxConnections or when destroyed.
class LoopbackServer {
 public:
  using Script = std::function<void(Connection&)>;

  explicit LoopbackServer(Script script, int maxConnections = 16);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return socket_.port(); }
  std::string url(std::string_view path = "/") const;
  std::string url(std::string_view host, std::string_view path) const;
  std::vector<ReceivedRequest> requests() const;
  int connections() const { return connections_; }

 private:
  void acceptLoop(int maxConnections);
  void serve(int fd);

  Script script_;
  ListeningSocket socket_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  std::vector<ReceivedRequest> requests_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

// A complete HTTP/1.1 answer with Content-Length and "Connection: close".
std::string httpResponse(std::string_view statusLine, std::vector<std::string> headers,
                         std::string_view body);

}  // namespace korvane::testing
