/*
 * Builds a throwaway certificate authority in memory with OpenSSL and issues short-lived
 * certificates from it. The constructor signs the root with its own key; later certificates get a
 * fresh key, name the root as issuer and are signed with the root's key. Fields and extensions go
 * in before the signature, which covers them. Exports are written to a memory BIO and copied out
 * as a string.
 */
#include "private_ca.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509v3.h>

namespace korvane::testing {
namespace {

using ExtensionPtr = std::unique_ptr<X509_EXTENSION, OpenSslDeleter<X509_EXTENSION_free>>;
using BioPtr = std::unique_ptr<BIO, OpenSslDeleter<BIO_free>>;
using Pkcs12Ptr = std::unique_ptr<PKCS12, OpenSslDeleter<PKCS12_free>>;

// The explicit length matters because the buffer has no terminator and PKCS#12 bytes may contain
// zeros. The data belongs to the BIO, so it is copied before the caller frees that.
std::string bioText(BIO* bio) {
  char* data = nullptr;
  long length = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<std::size_t>(length));
}

// The context supplies what computed values need: "hash" digests the certificate's own public key,
// and "keyid" copies the issuer's key identifier. Both must therefore be set beforehand.
// X509_add_ext stores a duplicate, so the local extension is still freed here.
void addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  ExtensionPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
  X509_add_ext(certificate, extension.get(), -1);
}

// The result has no issuer and no signature yet; callers add the issuer, then extensions, then
// sign.
CertificatePtr newCertificate(EVP_PKEY* key, const std::string& commonName, long serial) {
  CertificatePtr certificate(X509_new());
  // Versions count from zero, so 2 means X.509 v3, which extensions require.
  X509_set_version(certificate.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial);
  // Valid from an hour before creation until an hour after it, so a longer test run would meet
  // expired certificates.
  X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 3600);
  X509_set_pubkey(certificate.get(), key);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate.get()), "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                             0);
  return certificate;
}

}  // namespace

std::string IssuedCertificate::certificatePem() const {
  BioPtr bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(bio.get(), certificate.get());
  return bioText(bio.get());
}

std::string IssuedCertificate::keyPem() const {
  BioPtr bio(BIO_new(BIO_s_mem()));
  // The null cipher writes the private key unencrypted.
  PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  return bioText(bio.get());
}

std::string IssuedCertificate::pkcs12(const std::string& passphrase) const {
  // The bundle carries no CA certificate, and the zeros select OpenSSL's default algorithms and
  // iteration counts.
  Pkcs12Ptr bundle(PKCS12_create(passphrase.c_str(), "client", key.get(), certificate.get(),
                                 nullptr, 0, 0, 0, 0, 0));
  BioPtr bio(BIO_new(BIO_s_mem()));
  i2d_PKCS12_bio(bio.get(), bundle.get());
  return bioText(bio.get());
}

PrivateCa::PrivateCa() : key_(EVP_EC_gen("P-256")) {
  certificate_ = newCertificate(key_.get(), "Test Private CA", 1);
  X509_set_issuer_name(certificate_.get(), X509_get_subject_name(certificate_.get()));
  addExtension(certificate_.get(), certificate_.get(), NID_basic_constraints, "critical,CA:TRUE");
  addExtension(certificate_.get(), certificate_.get(), NID_key_usage,
               "critical,keyCertSign,cRLSign");
  // Issued certificates copy this identifier into their authority key identifier, so the root must
  // have it before issue() runs.
  addExtension(certificate_.get(), certificate_.get(), NID_subject_key_identifier, "hash");
  X509_sign(certificate_.get(), key_.get(), EVP_sha256());
}

std::string PrivateCa::pem() const {
  BioPtr bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(bio.get(), certificate_.get());
  return bioText(bio.get());
}

IssuedCertificate PrivateCa::issue(const std::string& commonName, const char* extension) const {
  // Shared by every PrivateCa in the process; it starts at 2 because each root uses 1.
  static long serial = 2;
  KeyPtr key(EVP_EC_gen("P-256"));
  CertificatePtr certificate = newCertificate(key.get(), commonName, serial++);
  X509_set_issuer_name(certificate.get(), X509_get_subject_name(certificate_.get()));
  addExtension(certificate.get(), certificate_.get(), NID_basic_constraints, "CA:FALSE");
  addExtension(certificate.get(), certificate_.get(), NID_authority_key_identifier, "keyid");
  addExtension(certificate.get(), certificate_.get(), NID_ext_key_usage, extension);
  // Address checks look in the subject alternative name, so a server certificate needs the IP
  // there as well as in its common name. The string_view compares text, not pointers.
  if (std::string_view(extension) == "serverAuth") {
    addExtension(certificate.get(), certificate_.get(), NID_subject_alt_name, "IP:127.0.0.1");
  }
  X509_sign(certificate.get(), key_.get(), EVP_sha256());
  return {std::move(key), std::move(certificate)};
}

IssuedCertificate PrivateCa::issueServer() const { return issue("127.0.0.1", "serverAuth"); }

IssuedCertificate PrivateCa::issueClient(const std::string& commonName) const {
  return issue(commonName, "clientAuth");
}

}  // namespace korvane::testing
