#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "loopback_server.h"
#include "private_ca.h"

namespace korvane::testing {

// A TLS server on loopback presenting a certificate that `ca` signed. When asked, it also
// demands a client certificate signed by the same authority. Each connection that completes
// the handshake gets 200 with the client certificate's common name (or "anonymous") as body.
class CaSignedTlsServer {
 public:
  explicit CaSignedTlsServer(const PrivateCa& ca, bool requireClientCertificate = false);
  ~CaSignedTlsServer();
  CaSignedTlsServer(const CaSignedTlsServer&) = delete;
  CaSignedTlsServer& operator=(const CaSignedTlsServer&) = delete;

  std::string url() const { return "https://127.0.0.1:" + std::to_string(socket_.port()) + "/"; }
  int handshakesCompleted() const { return handshakesCompleted_; }

 private:
  void serve();

  SslContextPtr context_;
  ListeningSocket socket_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> handshakesCompleted_{0};
  std::thread thread_;
};

}  // namespace korvane::testing
