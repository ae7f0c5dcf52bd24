/*
 * Turns the HTTP version libcurl reports for a transfer into a short label.
 */
#include "http/http_version.h"

namespace korvane {

std::string httpVersionLabel(long curlVersion) {
  switch (curlVersion) {
    case CURL_HTTP_VERSION_1_0:
      return "1.0";
    case CURL_HTTP_VERSION_2_0:
      return "2";
    case CURL_HTTP_VERSION_3:
      return "3";
    // Also taken for 0, the value httpVersionOf starts from.
    default:
      return "1.1";
  }
}

std::string httpVersionOf(CURL* transfer) {
  long version = 0;
  curl_easy_getinfo(transfer, CURLINFO_HTTP_VERSION, &version);
  return httpVersionLabel(version);
}

}  // namespace korvane
