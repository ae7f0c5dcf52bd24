/*
 * Runs the accept loop on its own thread, handling one client at a time: handshake, count, fixed
 * answer, close. The destructor sets the stop flag and then joins, and the short accept timeout
 * lets the loop notice the flag.
 */
#include "self_signed_tls_server.h"

#include <openssl/ssl.h>
#include <unistd.h>

#include "test_certificate.h"

namespace korvane::testing {

using namespace std::chrono_literals;

// thread_ is the last member declared, so the socket and flags exist before serve() uses them.
SelfSignedTlsServer::SelfSignedTlsServer() : thread_([this] { serve(); }) {}

SelfSignedTlsServer::~SelfSignedTlsServer() {
  stopping_ = true;
  thread_.join();
}

void SelfSignedTlsServer::serve() {
  SslContextPtr context = makeTestCertificate().serverContext();

  while (!stopping_) {
    int fd = socket_.accept(50ms);
    if (fd < 0) continue;
    SslPtr ssl(SSL_new(context.get()));
    SSL_set_fd(ssl.get(), fd);
    if (SSL_accept(ssl.get()) == 1) {
      ++handshakesCompleted_;
      static constexpr char kAnswer[] =
          "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      SSL_write(ssl.get(), kAnswer, sizeof kAnswer - 1);
      SSL_shutdown(ssl.get());
    }
    // SSL_set_fd leaves the descriptor with the caller, so it is closed here, after the SSL object
    // using it is gone.
    ssl.reset();
    ::close(fd);
  }
}

}  // namespace korvane::testing
