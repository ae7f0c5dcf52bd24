// Cost of many headers on the host's side, as ratios measured in one run:
//   1. reading a page message whose object holds n members (the request's headers), for n
//      and 2n: linear work doubles, quadratic work quadruples. Baseline in the same run:
//      nlohmann's parser into std::map (n log n) on the same text.
//   2. turning n response header fields into the page's headers object, for n and 2n.
// Before these were made linear, 100,000 request headers took 26 s to read alone.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bridge/json_reader.h"
#include "http/response_head.h"

namespace korvane::bench {
namespace {

using Clock = std::chrono::steady_clock;

// The median of five timings of work, in milliseconds.
double medianMilliseconds(const std::function<void()>& work) {
  std::vector<double> times;
  for (int round = 0; round < 5; ++round) {
    auto start = Clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

std::string objectText(int members) {
  std::string text = "{";
  for (int index = 0; index < members; ++index) {
    text += (index ? ",\"X-H" : "\"X-H") + std::to_string(index) + "\":\"v\"";
  }
  return text + "}";
}

std::vector<HeaderField> fields(int count) {
  std::vector<HeaderField> result;
  for (int index = 0; index < count; ++index) result.push_back({"X-H" + std::to_string(index), "v"});
  return result;
}

void readingMessages() {
  constexpr int kMembers = 100'000;
  std::string small = objectText(kMembers / 2), large = objectText(kMembers);
  std::size_t members = 0;  // used, so that no work is left out
  double smallMs = medianMilliseconds([&] { members += readJson(small)->size(); });
  double largeMs = medianMilliseconds([&] { members += readJson(large)->size(); });
  double baselineMs = medianMilliseconds([&] { members += nlohmann::json::parse(large).size(); });
  std::printf("1. reading an object of %d members: %.1f ms, of %d: %.1f ms, doubling ratio %.2f\n",
              kMembers / 2, smallMs, kMembers, largeMs, largeMs / smallMs);
  std::printf("   baseline, nlohmann into std::map, %d members: %.1f ms; ours / baseline %.2f\n",
              kMembers, baselineMs, largeMs / baselineMs);
  std::printf("   (%zu members read in all)\n\n", members);
}

void buildingHeaderObjects() {
  constexpr int kFields = 40'000;
  auto small = fields(kFields / 2), large = fields(kFields);
  std::size_t members = 0;
  double smallMs = medianMilliseconds([&] { members += headersObject(small).size(); });
  double largeMs = medianMilliseconds([&] { members += headersObject(large).size(); });
  std::printf("2. headers object of %d fields: %.1f ms, of %d: %.1f ms, doubling ratio %.2f\n",
              kFields / 2, smallMs, kFields, largeMs, largeMs / smallMs);
  // Baseline: the same object built through ordered_json's own insertion, which searches
  // the members so far for each new one.
  double searchingMs = medianMilliseconds([&] {
    Json headers = Json::object();
    for (const auto& field : large) headers[field.name] = field.value;
    members += headers.size();
  });
  std::printf("   baseline, ordered_json's own insertion, %d fields: %.1f ms; ours / baseline %.3f\n",
              kFields, searchingMs, largeMs / searchingMs);
  std::printf("   (%zu fields made in all)\n", members);
}

}  // namespace
}  // namespace korvane::bench

int main() {
  korvane::bench::readingMessages();
  korvane::bench::buildingHeaderObjects();
  return 0;
}
