// Speed of send_request's engine against bare libcurl, measured side by side in one run so
// that the figures are ratios on the same machine at the same moment:
//   1. 1,000 sequential small GETs on loopback: engine vs a libcurl loop (new handle each).
//   2. 200 concurrent calls to a server that answers after 300 ms: total vs one delay.
//   3. A 100 MB body: engine (download and decode) vs libcurl into memory.
// The client sides of 1 and 3 each run in a child process of their own, alternating, so
// that thread placement, caches and peak resident memory are each side's own; the loopback
// server stays in this process.
#include <curl/curl.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "bench_server.h"
#include "bridge/command_table.h"
#include "commands/send_request_command.h"
#include "http/curl_handles.h"
#include "http/http_engine.h"

extern char** environ;

namespace korvane::bench {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kSequentialRequests = 1000;
constexpr std::size_t kLargeBody = 100u * 1024 * 1024;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// User and system time of this process, all its threads included.
double processorMilliseconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto toMs = [](const timeval& time) { return time.tv_sec * 1e3 + time.tv_usec / 1e3; };
  return toMs(usage.ru_utime) + toMs(usage.ru_stime);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// The baseline: what a program would do with libcurl alone.
std::string bareCurlGet(const std::string& url) {
  std::string body;
  CURL* easy = curl_easy_init();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_perform(easy);
  curl_easy_cleanup(easy);
  return body;
}

class EngineClient {
 public:
  EngineClient() { registerSendRequestCommand(table_, engine_); }

  std::future<Outcome> start(const std::string& url) {
    auto promise = std::make_shared<std::promise<Outcome>>();
    auto future = promise->get_future();
    Json arguments{{"opts", {{"method", "GET"}, {"url", url}, {"headers", Json::object()}}}};
    table_.dispatch("send_request", arguments,
                    [promise](Outcome outcome) { promise->set_value(std::move(outcome)); });
    return future;
  }
  Outcome get(const std::string& url) { return start(url).get(); }

 private:
  HttpEngine engine_;
  CommandTable table_;
};

// What a child reports: wall time and processor time of its measured part, and (read by
// the parent) its peak resident memory.
struct ChildResult {
  double milliseconds = -1;
  double processorMs = -1;
  long peakKilobytes = 0;
};

ChildResult runChild(const char* mode, const std::string& url) {
  std::string output = "/tmp/korvane-http-bench-" + std::to_string(::getpid()) + ".txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> words{"/proc/self/exe", mode, url};
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  ChildResult result;
  if (posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    result.peakKilobytes = usage.ru_maxrss;
    if (FILE* file = std::fopen(output.c_str(), "r")) {
      if (std::fscanf(file, "%lf %lf", &result.milliseconds, &result.processorMs) != 2) {
        result.milliseconds = -1;
      }
      std::fclose(file);
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  std::remove(output.c_str());
  return result;
}

// The measured part of a child; prints "<wall ms> <processor ms>", or -1 on a failure.
int child(const std::string& mode, const std::string& url) {
  bool engineSide = mode.ends_with("engine");
  bool large = mode.starts_with("large");
  EngineClient engine;
  auto get = [&]() -> std::size_t {
    if (!engineSide) return bareCurlGet(url).size();
    Outcome outcome = engine.get(url);
    return outcome ? (*outcome)["body"].get_ref<const std::string&>().size() : 0;
  };
  if (!large) {
    for (int warmUp = 0; warmUp < 20; ++warmUp) get();
  }
  double processorStart = processorMilliseconds();
  auto start = Clock::now();
  bool complete = true;
  for (int index = 0; index < (large ? 1 : kSequentialRequests); ++index) {
    complete = get() == (large ? kLargeBody : 13) && complete;
  }
  double elapsed = millisecondsSince(start);
  double processor = processorMilliseconds() - processorStart;
  if (!complete) {
    std::printf("-1 -1\n");
    return 1;
  }
  std::printf("%.3f %.3f\n", elapsed, processor);
  return 0;
}

void sequentialSmallGets() {
  BenchServer server(13, 0ms);
  std::printf("1. %d sequential small GETs on loopback, each side in its own process\n",
              kSequentialRequests);
  std::vector<double> wallRatios, processorRatios;
  for (int round = 1; round <= 5; ++round) {
    // Alternating which side goes first, so that a change in the machine's load falls on
    // both sides alike.
    bool curlFirst = round % 2 == 1;
    ChildResult first = runChild(curlFirst ? "sequential-curl" : "sequential-engine", server.url());
    ChildResult second =
        runChild(curlFirst ? "sequential-engine" : "sequential-curl", server.url());
    const ChildResult& curl = curlFirst ? first : second;
    const ChildResult& engine = curlFirst ? second : first;
    wallRatios.push_back(engine.milliseconds / curl.milliseconds);
    processorRatios.push_back(engine.processorMs / curl.processorMs);
    std::printf(
        "   round %d: bare libcurl %.0f ms (processor %.0f ms), engine %.0f ms (processor "
        "%.0f ms), ratio %.3f\n",
        round, curl.milliseconds, curl.processorMs, engine.milliseconds, engine.processorMs,
        wallRatios.back());
  }
  std::printf("   median ratio engine / bare libcurl: %.3f (goal <= 1.15); processor time %.3f\n\n",
              median(wallRatios), median(processorRatios));
}

void concurrentSlowCalls() {
  constexpr int kCalls = 200;
  constexpr auto kDelay = 300ms;
  BenchServer server(13, kDelay);
  EngineClient engine;
  std::printf("2. %d concurrent calls, server answers after %lld ms\n", kCalls,
              static_cast<long long>(kDelay.count()));
  std::vector<double> ratios;
  for (int round = 1; round <= 3; ++round) {
    auto start = Clock::now();
    std::vector<std::future<Outcome>> calls;
    for (int index = 0; index < kCalls; ++index) calls.push_back(engine.start(server.url()));
    int failed = 0;
    for (auto& call : calls) failed += call.get() ? 0 : 1;
    double totalMs = millisecondsSince(start);
    ratios.push_back(totalMs / static_cast<double>(kDelay.count()));
    std::printf("   round %d: all answered in %.0f ms (%d failed), ratio to one delay %.2f\n",
                round, totalMs, failed, ratios.back());
  }
  std::printf("   median ratio: %.2f (goal <= 2)\n\n", median(ratios));
}

void largeBody() {
  BenchServer server(kLargeBody, 0ms);
  std::printf("3. one %zu MB body (UTF-8 text), each side in its own process\n", kLargeBody >> 20);
  std::vector<double> timeRatios;
  long enginePeak = 0, curlPeak = 0;
  for (int round = 1; round <= 3; ++round) {
    ChildResult curl = runChild("large-curl", server.url());
    ChildResult engine = runChild("large-engine", server.url());
    timeRatios.push_back(engine.milliseconds / curl.milliseconds);
    enginePeak = std::max(enginePeak, engine.peakKilobytes);
    curlPeak = std::max(curlPeak, curl.peakKilobytes);
    std::printf(
        "   round %d: bare libcurl %.0f ms (peak RSS %ld MB), engine %.0f ms (peak RSS %ld MB),"
        " time ratio %.3f\n",
        round, curl.milliseconds, curl.peakKilobytes >> 10, engine.milliseconds,
        engine.peakKilobytes >> 10, timeRatios.back());
  }
  double bodyKilobytes = static_cast<double>(kLargeBody >> 10);
  std::printf("   median time ratio engine / bare libcurl: %.3f (goal <= 1.5)\n",
              median(timeRatios));
  std::printf(
      "   peak RSS / body size (whole process): engine %.2f (goal <= 3), bare libcurl %.2f\n",
      enginePeak / bodyKilobytes, curlPeak / bodyKilobytes);
}

}  // namespace
}  // namespace korvane::bench

int main(int argc, char** argv) {
  korvane::CurlGlobal curl;
  if (auto failure = curl.failure()) {
    std::fprintf(stderr, "libcurl could not be set up: %s\n", failure->c_str());
    return 1;
  }
  if (argc == 3) return korvane::bench::child(argv[1], argv[2]);
  // With no argument all three run; one of "sequential", "concurrent", "large" picks one.
  std::string only = argc == 2 ? argv[1] : "";
  if (only.empty() || only == "sequential") korvane::bench::sequentialSmallGets();
  if (only.empty() || only == "concurrent") korvane::bench::concurrentSlowCalls();
  if (only.empty() || only == "large") korvane::bench::largeBody();
  return 0;
}
