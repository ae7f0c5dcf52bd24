#pragma once

#include <curl/curl.h>

#include <string>
#include <string_view>

#include "http/network_options.h"

namespace korvane {

// What went wrong with a call, as the first words of its failure text.
enum class ErrorKind {
  Builder,   // the request cannot be built
  Send,      // the request cannot be sent or its answer's head cannot be read
  Redirect,  // a redirect is refused
  Body,      // the answer's body cannot be read
};

// "<kind phrase> for url (<url>): <cause>".
std::string errorText(ErrorKind kind, std::string_view url, std::string_view cause);

// The cause of a failed transfer: libcurl's own message, and the operating system's error
// with its number when one lies beneath it.
std::string transferCause(CURLcode code, std::string_view errorBuffer, long osError);

// Causes for libcurl's own size limits, which it reports as out of memory: a header line of
// the answer longer than it holds (CURL_MAX_HTTP_HEADER), and a request head over 1 MB.
std::string headLineTooLongCause();
std::string requestHeadTooLargeCause();

// "timed out after <timeoutMs> ms", the user's own setting rather than what libcurl measured.
std::string timedOutCause(long timeoutMs);

// A client certificate libcurl could not use, named with the file at fault; for a PKCS#12
// file the likely reason, a wrong passphrase, comes first.
std::string clientCertificateCause(const ClientCertificate& certificate, std::string_view cause);

}  // namespace korvane
