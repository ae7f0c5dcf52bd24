/*
 * Builds the failure texts of a call. errorText makes the outer frame, with the kind of failure
 * and the url; the other functions supply the cause that goes after it. They only format what they
 * are given, so choosing the right cause for a CURLcode is up to the caller.
 */
#include "http/error_text.h"

#include "base/system_error.h"

namespace korvane {
namespace {

std::string_view kindPhrase(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::Builder:
      return "builder error";
    case ErrorKind::Send:
      return "error sending request";
    case ErrorKind::Redirect:
      return "error following redirect";
    case ErrorKind::Body:
      return "request or response body error";
  }
  // Reached only by a value outside the enumerators; without a default label the compiler can warn
  // when a new kind lacks a phrase.
  return "error";
}

// Failures where errno belongs to this transfer's socket; for the others it may be left
// over from an earlier attempt (another address of the same host, say) and would mislead.
bool comesFromSocket(CURLcode code) {
  return code == CURLE_COULDNT_CONNECT || code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR;
}

}  // namespace

std::string errorText(ErrorKind kind, std::string_view url, std::string_view cause) {
  std::string text(kindPhrase(kind));
  text += " for url (";
  text += url;
  text += ")";
  if (!cause.empty()) {
    text += ": ";
    text += cause;
  }
  return text;
}

std::string transferCause(CURLcode code, std::string_view errorBuffer, long osError) {
  // The buffer holds the detailed message when libcurl wrote one; left empty, the code's general
  // description takes its place.
  std::string cause = errorBuffer.empty() ? curl_easy_strerror(code) : std::string(errorBuffer);
  if (comesFromSocket(code) && osError != 0) {
    cause += ": ";
    cause += systemErrorText(static_cast<int>(osError));
  }
  return cause;
}

std::string headLineTooLongCause() {
  return "response header too large: a header line may hold at most " +
         std::to_string(CURL_MAX_HTTP_HEADER / 1024) + " KB";
}

std::string requestHeadTooLargeCause() {
  return "request headers too large: the request line and headers may hold at most 1 MB";
}

std::string timedOutCause(long timeoutMs) {
  return "timed out after " + std::to_string(timeoutMs) + " ms";
}

std::string clientCertificateCause(const ClientCertificate& certificate, std::string_view cause) {
  // A non-empty pfx decides the wording, the same test applyNetworkOptions uses to load the
  // certificate as P12, so the text names the file that was really tried.
  if (!certificate.pfx.empty()) {
    return "the client certificate " + certificate.pfx +
           " cannot be opened: wrong passphrase, or not a PKCS#12 file (" + std::string(cause) +
           ")";
  }
  return "the client certificate " + certificate.cert + " or its key " + certificate.key +
         " cannot be used (" + std::string(cause) + ")";
}

}  // namespace korvane
