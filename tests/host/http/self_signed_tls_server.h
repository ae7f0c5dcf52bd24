#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "loopback_server.h"

namespace korvane::testing {

// A TLS server on loopback whose certificate, made afresh for each server, is signed by
// nobody but itself. It offers the handshake to each client and answers 200 to any that
// completes it (none should).
class SelfSignedTlsServer {
 public:
  SelfSignedTlsServer();
  ~SelfSignedTlsServer();
  SelfSignedTlsServer(const SelfSignedTlsServer&) = delete;
  SelfSignedTlsServer& operator=(const SelfSignedTlsServer&) = delete;

  std::string url() const { return "https://127.0.0.1:" + std::to_string(socket_.port()) + "/"; }
  int handshakesCompleted() const { return handshakesCompleted_; }

 private:
  void serve();

  ListeningSocket socket_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> handshakesCompleted_{0};
  std::thread thread_;
};

}  // namespace korvane::testing
