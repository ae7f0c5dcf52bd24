#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "loopback_server.h"
#include "test_certificate.h"

namespace korvane::testing {

// A TLS server on loopback with a certificate of its own (trust certificatePem() to reach
// it) that answers every request 200 with the body "hello" and a header X-Served-Over naming
// the protocol: HTTP/2 when the client offers "h2" by ALPN and the server speaks it, else
// HTTP/1.1. One request per connection.
class AlpnTlsServer {
 public:
  enum class Protocols { Http11Only, Http2AndHttp11 };

  explicit AlpnTlsServer(Protocols protocols);
  ~AlpnTlsServer();
  AlpnTlsServer(const AlpnTlsServer&) = delete;
  AlpnTlsServer& operator=(const AlpnTlsServer&) = delete;

  std::string url() const { return "https://127.0.0.1:" + std::to_string(socket_.port()) + "/"; }
  std::string certificatePem() const { return certificate_.pem(); }

 private:
  void serve();

  std::string offered_;  // the ALPN protocol list, in wire format
  TestCertificate certificate_;
  SslContextPtr context_;
  ListeningSocket socket_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace korvane::testing
