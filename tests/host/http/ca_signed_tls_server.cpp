/*
 * Accepts TLS connections one at a time on a background thread and answers each completed
 * handshake with the common name from the client's certificate. The constructor finishes the
 * context before it starts the thread, and the destructor sets the stop flag and joins. A failed
 * handshake is neither counted nor answered.
 */
#include "ca_signed_tls_server.h"

#include <openssl/ssl.h>
#include <unistd.h>

namespace korvane::testing {
namespace {

using namespace std::chrono_literals;

std::string commonNameOf(X509* certificate) {
  if (!certificate) return "anonymous";
  char name[256] = {};
  X509_NAME_get_text_by_NID(X509_get_subject_name(certificate), NID_commonName, name,
                            sizeof name);
  return name;
}

// Reads the request head; a client that sends none within a few hundred polls is let go.
void readRequestHead(SSL* ssl) {
  std::string head;
  char chunk[4096];
  for (int attempt = 0; attempt < 200 && head.find("\r\n\r\n") == std::string::npos; ++attempt) {
    int got = SSL_read(ssl, chunk, sizeof chunk);
    if (got <= 0) return;
    head.append(chunk, static_cast<std::size_t>(got));
  }
}

}  // namespace

CaSignedTlsServer::CaSignedTlsServer(const PrivateCa& ca, bool requireClientCertificate)
    : context_(SSL_CTX_new(TLS_server_method())) {
  IssuedCertificate server = ca.issueServer();
  SSL_CTX_use_certificate(context_.get(), server.certificate.get());
  SSL_CTX_use_PrivateKey(context_.get(), server.key.get());
  if (requireClientCertificate) {
    X509_STORE_add_cert(SSL_CTX_get_cert_store(context_.get()), ca.certificate());
    // SSL_VERIFY_PEER alone would accept a client that sends no certificate; the second flag makes
    // that handshake fail.
    SSL_CTX_set_verify(context_.get(), SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT,
                       nullptr);
  }
  thread_ = std::thread([this] { serve(); });
}

CaSignedTlsServer::~CaSignedTlsServer() {
  stopping_ = true;
  thread_.join();
}

void CaSignedTlsServer::serve() {
  while (!stopping_) {
    int fd = socket_.accept(50ms);
    if (fd < 0) continue;
    SslPtr ssl(SSL_new(context_.get()));
    SSL_set_fd(ssl.get(), fd);
    if (SSL_accept(ssl.get()) == 1) {
      ++handshakesCompleted_;
      readRequestHead(ssl.get());
      // Null when the client sent no certificate, which gives "anonymous". The call returns a
      // reference of its own, hence the X509_free().
      X509* peer = SSL_get1_peer_certificate(ssl.get());
      std::string answer = httpResponse("HTTP/1.1 200 OK", {}, commonNameOf(peer));
      X509_free(peer);
      SSL_write(ssl.get(), answer.data(), static_cast<int>(answer.size()));
      SSL_shutdown(ssl.get());
    }
    ssl.reset();
    ::close(fd);
  }
}

}  // namespace korvane::testing
