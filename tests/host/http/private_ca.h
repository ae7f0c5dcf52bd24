#pragma once

#include <string>

#include "test_certificate.h"

namespace korvane::testing {

// A key and the certificate a PrivateCa issued for it.
struct IssuedCertificate {
  KeyPtr key;
  CertificatePtr certificate;

  std::string certificatePem() const;
  std::string keyPem() const;
  // Certificate and key in one PKCS#12 file's bytes, locked with the passphrase.
  std::string pkcs12(const std::string& passphrase) const;
};

// A certificate authority of the test's own, trusted by nobody unless told: it signs a server
// certificate for 127.0.0.1 and client certificates.
class PrivateCa {
 public:
  PrivateCa();

  std::string pem() const;
  IssuedCertificate issueServer() const;
  IssuedCertificate issueClient(const std::string& commonName) const;
  X509* certificate() const { return certificate_.get(); }

 private:
  IssuedCertificate issue(const std::string& commonName, const char* extension) const;

  KeyPtr key_;
  CertificatePtr certificate_;
};

}  // namespace korvane::testing
