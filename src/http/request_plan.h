#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/expected.h"
#include "http/request_options.h"

namespace korvane {

// One request as it goes on the wire: checked method, URL and headers, and the body.
struct RequestPlan {
  std::string method;
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;
  std::optional<NetworkOptions> network{};
  std::string extraCertificatesPem{};  // the contents of network.tls.caFiles, read up front
  bool streamEvents = false;           // see RequestOptions
};

// Checks the options in the order the page is told about problems: the method ("invalid
// HTTP method"), then the URL, then the headers ("builder error for url (...): ..."), then
// the extra CA files, which must be readable and hold a PEM certificate.
Expected<RequestPlan> planRequest(RequestOptions options);

}  // namespace korvane
