#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "loopback_server.h"

namespace korvane::testing {

// A SOCKS5 proxy on loopback that plays the destination itself: after the handshake (with a
// user name and password when given some) it reads the HTTP request that comes through the
// tunnel and answers 200 with body "via socks". It records where each client asked to go.
class Socks5Server {
 public:
  explicit Socks5Server(std::optional<std::pair<std::string, std::string>> credentials =
                            std::nullopt);
  ~Socks5Server();
  Socks5Server(const Socks5Server&) = delete;
  Socks5Server& operator=(const Socks5Server&) = delete;

  int port() const { return socket_.port(); }
  // "host:port" as each client named it: a name for socks5h, an address for socks5.
  std::vector<std::string> destinations() const;
  int refusedLogins() const { return refusedLogins_; }

 private:
  void serve();
  void handle(int fd);

  std::optional<std::pair<std::string, std::string>> credentials_;
  ListeningSocket socket_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> refusedLogins_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> destinations_;
  std::thread thread_;
};

}  // namespace korvane::testing
