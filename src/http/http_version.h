#pragma once

#include <curl/curl.h>

#include <string>

namespace korvane {

// The protocol version the answer came in, as the page shows it: "1.0", "1.1" or "2".
std::string httpVersionLabel(long curlVersion);
std::string httpVersionOf(CURL* transfer);

}  // namespace korvane
