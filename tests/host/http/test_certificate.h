#pragma once

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace korvane::testing {

template <auto Free>
struct OpenSslDeleter {
  template <typename T>
  void operator()(T* pointer) const {
    Free(pointer);
  }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, OpenSslDeleter<EVP_PKEY_free>>;
using CertificatePtr = std::unique_ptr<X509, OpenSslDeleter<X509_free>>;
using SslContextPtr = std::unique_ptr<SSL_CTX, OpenSslDeleter<SSL_CTX_free>>;
using SslPtr = std::unique_ptr<SSL, OpenSslDeleter<SSL_free>>;

// A key and a certificate for 127.0.0.1 (subject and alternative name both match), valid
// now and signed by itself: trusted only by a client told to trust exactly it.
struct TestCertificate {
  KeyPtr key;
  CertificatePtr certificate;

  std::string pem() const;
  // A server context that presents it.
  SslContextPtr serverContext() const;
};

TestCertificate makeTestCertificate();

}  // namespace korvane::testing
