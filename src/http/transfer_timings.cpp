/*
 * Reads libcurl's cumulative time marks for a transfer and turns them into separate phase lengths
 * for the answer. The marks stay in microseconds until timingsObject, where each phase becomes the
 * difference of two rounded neighbours.
 */
#include "http/transfer_timings.h"

#include <algorithm>

namespace korvane {
namespace {

std::int64_t timeInfo(CURL* transfer, CURLINFO info) {
  curl_off_t microseconds = 0;
  // A mark that cannot be read counts as 0, the same as a phase that was not gone through.
  if (curl_easy_getinfo(transfer, info, &microseconds) != CURLE_OK) return 0;
  return microseconds;
}

// Rounds half up, so 1499 gives 1 and 1500 gives 2; negative input gives 0.
std::int64_t roundedMilliseconds(std::int64_t microseconds) {
  return (std::max<std::int64_t>(microseconds, 0) + 500) / 1000;
}

// The marks are rounded before they are subtracted, so that the phases add up to the total.
std::int64_t phase(std::int64_t from, std::int64_t to) {
  // From 1400 to 2600 this is 3 - 1 = 2, though the bare difference of 1200 would round to 1.
  // Marks out of order give 0 instead of a negative length.
  return std::max<std::int64_t>(roundedMilliseconds(to) - roundedMilliseconds(from), 0);
}

}  // namespace

PhaseMarks readPhaseMarks(CURL* transfer) {
  // The values are matched to PhaseMarks by position, so their order must follow its fields.
  return {timeInfo(transfer, CURLINFO_NAMELOOKUP_TIME_T),
          timeInfo(transfer, CURLINFO_CONNECT_TIME_T),
          timeInfo(transfer, CURLINFO_APPCONNECT_TIME_T),
          timeInfo(transfer, CURLINFO_STARTTRANSFER_TIME_T), totalMicroseconds(transfer)};
}

std::int64_t totalMicroseconds(CURL* transfer) { return timeInfo(transfer, CURLINFO_TOTAL_TIME_T); }

Json timingsObject(const PhaseMarks& marks, int redirects, std::int64_t redirectMicroseconds) {
  bool secure = marks.tlsConnect > 0;
  // The request is ready to go once the connection is, TLS included.
  std::int64_t ready = std::max(marks.connect, marks.tlsConnect);
  Json timings = Json::object();
  timings["dns_ms"] = roundedMilliseconds(marks.nameLookup);
  timings["connect_ms"] = phase(marks.nameLookup, marks.connect);
  timings["tls_ms"] = secure ? phase(marks.connect, marks.tlsConnect) : 0;
  // Counting from ready keeps the TLS time out of this phase; for plain http tlsConnect is 0 and
  // the connect mark is used.
  timings["first_byte_ms"] = phase(ready, marks.firstByte);
  timings["transfer_ms"] = phase(marks.firstByte, marks.total);
  timings["total_ms"] = roundedMilliseconds(marks.total);
  timings["redirects"] = redirects;
  timings["redirect_ms"] = roundedMilliseconds(redirectMicroseconds);
  return timings;
}

}  // namespace korvane
