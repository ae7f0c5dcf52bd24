#pragma once

#include <curl/curl.h>

#include <cstdint>

#include "base/json.h"

namespace korvane {

// libcurl's marks for one transfer, in microseconds from its start; a phase the transfer did
// not go through (TLS for plain http) is 0.
struct PhaseMarks {
  std::int64_t nameLookup = 0;
  std::int64_t connect = 0;
  std::int64_t tlsConnect = 0;
  std::int64_t firstByte = 0;
  std::int64_t total = 0;
};

PhaseMarks readPhaseMarks(CURL* transfer);
std::int64_t totalMicroseconds(CURL* transfer);

// The answer's `timings`: each phase's own length in whole milliseconds (dns_ms, connect_ms,
// tls_ms, first_byte_ms, transfer_ms, total_ms) for the final request, then the redirects
// followed before it and their time. The phases add up to total_ms.
Json timingsObject(const PhaseMarks& marks, int redirects, std::int64_t redirectMicroseconds);

}  // namespace korvane
