/*
 * Builds a short-lived, self-signed P-256 certificate in memory and hands it out in two forms: PEM
 * text for a client to trust, and a TLS server context that presents it. Both come from the same
 * key and certificate pair, which the returned struct owns.
 */
#include "test_certificate.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

namespace korvane::testing {
namespace {

using ExtensionPtr = std::unique_ptr<X509_EXTENSION, OpenSslDeleter<X509_EXTENSION_free>>;
using BioPtr = std::unique_ptr<BIO, OpenSslDeleter<BIO_free>>;

CertificatePtr makeCertificate(EVP_PKEY* key) {
  CertificatePtr certificate(X509_new());
  // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
  X509_set_version(certificate.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
  // Valid from an hour ago to an hour ahead, which tolerates small clock differences.
  X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 3600);
  X509_set_pubkey(certificate.get(), key);
  // Points into the certificate, so the entry added next changes the subject in place; it must not
  // be freed.
  X509_NAME* name = X509_get_subject_name(certificate.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(certificate.get(), name);
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, certificate.get(), certificate.get(), nullptr, nullptr, 0);
  ExtensionPtr alternativeName(
      X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1"));
  // Adds a copy, so alternativeName still frees its own.
  X509_add_ext(certificate.get(), alternativeName.get(), -1);
  // Comes last because the signature covers the fields set above.
  X509_sign(certificate.get(), key, EVP_sha256());
  return certificate;
}

}  // namespace

TestCertificate makeTestCertificate() {
  KeyPtr key(EVP_EC_gen("P-256"));
  CertificatePtr certificate = makeCertificate(key.get());
  return {std::move(key), std::move(certificate)};
}

std::string TestCertificate::pem() const {
  BioPtr bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(bio.get(), certificate.get());
  char* data = nullptr;
  // data points into memory owned by bio, so the string copies it before bio is freed.
  long length = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(length));
}

SslContextPtr TestCertificate::serverContext() const {
  SslContextPtr context(SSL_CTX_new(TLS_server_method()));
  // The context takes its own references to the certificate and key, so it may outlive this
  // struct.
  SSL_CTX_use_certificate(context.get(), certificate.get());
  SSL_CTX_use_PrivateKey(context.get(), key.get());
  return context;
}

}  // namespace korvane::testing
