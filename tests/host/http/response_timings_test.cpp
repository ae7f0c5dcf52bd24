/*
 * Checks how a transfer's time is split into phases, first with fixed marks and then with real
 * requests to a loopback server that pauses at chosen points. The loopback tests compare against
 * bounds well away from the pause length, so ordinary scheduling delays do not decide the result.
 * They also pin the member order of the answer, the redirect totals and the reported HTTP version.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "http/http_version.h"
#include "http/transfer_timings.h"

#include "loopback_server.h"
#include "send_request_caller.h"

namespace korvane {
namespace {

using namespace std::chrono_literals;
using testing::Connection;
using testing::httpResponse;
using testing::LoopbackServer;
using testing::sendArguments;
using testing::SendRequestCaller;

// The phases that together make up total_ms. total_ms itself and the redirect members are left
// out, as sumOfPhases would otherwise count time twice or add time from earlier requests.
const char* const kPhases[] = {"dns_ms", "connect_ms", "tls_ms", "first_byte_ms", "transfer_ms"};

long long member(const Json& timings, const char* name) {
  // at() throws when the member is missing, so a renamed member fails the test instead of reading
  // as null.
  return timings.at(name).get<long long>();
}

long long sumOfPhases(const Json& timings) {
  long long sum = 0;
  for (const char* phase : kPhases) sum += member(timings, phase);
  return sum;
}

TEST(TransferTimings, PhasesAreEachTheirOwnLengthAndAddUpToTheTotal) {
  struct Case {
    std::string name;
    // Marks are microseconds since the start, not lengths: name lookup, connect, TLS, first byte,
    // end. A TLS mark of 0 means there was no handshake.
    PhaseMarks marks;
    Json expected;
  };
  // In the plain case the marks round to 1, 3, 250 and 260 ms. The phases are the gaps between
  // them: 1, 2, 247 and 10, with first_byte_ms counted from the connect mark because there is no
  // TLS mark.
  const Case cases[] = {
      {"plain http",
       {1'200, 3'400, 0, 250'000, 260'400},
       {{"dns_ms", 1},
        {"connect_ms", 2},
        {"tls_ms", 0},
        {"first_byte_ms", 247},
        {"transfer_ms", 10},
        {"total_ms", 260},
        {"redirects", 0},
        {"redirect_ms", 0}}},
      {"https",
       {0, 1'000, 41'000, 141'000, 141'000},
       {{"dns_ms", 0},
        {"connect_ms", 1},
        {"tls_ms", 40},
        {"first_byte_ms", 100},
        {"transfer_ms", 0},
        {"total_ms", 141},
        {"redirects", 0},
        {"redirect_ms", 0}}},
      // Rounded marks, then differences: 0.4 + 0.4 + 0.4 ms is 1 ms in all, not 0.
      {"sub-millisecond phases",
       {400, 800, 0, 1'200, 1'200},
       {{"dns_ms", 0},
        {"connect_ms", 1},
        {"tls_ms", 0},
        {"first_byte_ms", 0},
        {"transfer_ms", 0},
        {"total_ms", 1},
        {"redirects", 0},
        {"redirect_ms", 0}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(timingsObject(c.marks, 0, 0), c.expected) << c.name;
  }
  // Redirect time is rounded to the nearest millisecond as well: 1,234,567 microseconds gives
  // 1235, not 1234.
  Json redirected = timingsObject({0, 0, 0, 0, 0}, 3, 1'234'567);
  EXPECT_EQ(redirected["redirects"], 3);
  EXPECT_EQ(redirected["redirect_ms"], 1235);
}

TEST(TransferTimings, VersionLabels) {
  EXPECT_EQ(httpVersionLabel(CURL_HTTP_VERSION_1_0), "1.0");
  EXPECT_EQ(httpVersionLabel(CURL_HTTP_VERSION_1_1), "1.1");
  EXPECT_EQ(httpVersionLabel(CURL_HTTP_VERSION_2_0), "2");
}

// The answer's members, in order.
std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  // Comparing these keys with a fixed list works only while Json iterates in insertion order;
  // sorted keys would put "body" first.
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

TEST(ResponseTimings, TheServersWaitShowsInItsPhase) {
  constexpr auto kDelay = 600ms;
  // The phase holding the 600 ms pause must show at least 500 ms, and the other must stay under
  // 300 ms, so a pause booked to the wrong phase fails both checks.
  constexpr long long kMostOfDelay = 500;
  constexpr long long kWellBelowDelay = 300;
  struct Case {
    std::string name;
    bool waitBeforeHead;
  };
  const Case cases[] = {{"wait before the first byte", true}, {"wait in the body", false}};
  for (const auto& c : cases) {
    LoopbackServer server([&](Connection& connection) {
      // The same pause goes either before the head, where it delays the first byte, or between
      // head and body, where it lengthens the transfer.
      if (c.waitBeforeHead) connection.pause(kDelay);
      connection.send("HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\n");
      if (!c.waitBeforeHead) connection.pause(kDelay);
      connection.send("body");
    });
    SendRequestCaller caller;
    Outcome outcome = caller.call(sendArguments("GET", server.url()));
    ASSERT_TRUE(outcome) << c.name << ": " << outcome.error();
    EXPECT_EQ(keysOf(*outcome),
              (std::vector<std::string>{"status", "status_text", "headers", "body", "elapsed_ms",
                                        "timings", "http_version", "header_list",
                                        "wire_bytes"}));
    const Json& timings = (*outcome)["timings"];
    EXPECT_EQ(keysOf(timings),
              (std::vector<std::string>{"dns_ms", "connect_ms", "tls_ms", "first_byte_ms",
                                        "transfer_ms", "total_ms", "redirects", "redirect_ms"}))
        << c.name;
    for (const auto& [name, value] : timings.items()) {
      ASSERT_TRUE(value.is_number_integer()) << c.name << ": " << name;
      EXPECT_GE(value.get<long long>(), 0) << c.name << ": " << name;
    }
    // Exact equality holds because the phases are differences of rounded marks, so the rounding
    // cancels out in the sum.
    EXPECT_EQ(sumOfPhases(timings), member(timings, "total_ms")) << c.name;
    EXPECT_LT(member(timings, "connect_ms"), kWellBelowDelay) << c.name;
    EXPECT_EQ(member(timings, "tls_ms"), 0) << c.name;
    EXPECT_EQ(member(timings, "redirects"), 0) << c.name;
    EXPECT_EQ(member(timings, "redirect_ms"), 0) << c.name;
    const char* waiting = c.waitBeforeHead ? "first_byte_ms" : "transfer_ms";
    const char* quick = c.waitBeforeHead ? "transfer_ms" : "first_byte_ms";
    EXPECT_GE(member(timings, waiting), kMostOfDelay) << c.name;
    EXPECT_LT(member(timings, quick), kWellBelowDelay) << c.name;
  }
}

TEST(ResponseTimings, RedirectsAreCountedWithTheirTime) {
  constexpr auto kRedirectDelay = 200ms;
  constexpr int kHops = 3;
  // /hop/N answers after a pause with a redirect to /hop/N-1; /hop/0 answers 200 at once.
  LoopbackServer server([&](Connection& connection) {
    std::string line = connection.request().requestLine();
    // Skips the five characters of "/hop/"; atoi then stops at the space, so "GET /hop/3 HTTP/1.1"
    // gives 3.
    int hop = std::atoi(line.c_str() + line.find("/hop/") + 5);
    if (hop == 0) {
      connection.send(httpResponse("HTTP/1.1 200 OK", {}, "arrived"));
      return;
    }
    connection.pause(kRedirectDelay);
    connection.send(
        httpResponse("HTTP/1.1 302 Found", {"Location: /hop/" + std::to_string(hop - 1)}, ""));
  });
  SendRequestCaller caller;
  Outcome outcome = caller.call(sendArguments("GET", server.url("/hop/" + std::to_string(kHops))));
  ASSERT_TRUE(outcome) << outcome.error();
  const Json& timings = (*outcome)["timings"];
  EXPECT_EQ(member(timings, "redirects"), kHops);
  // Three pauses of 200 ms, each allowed to measure 50 ms short, give a lower bound of 450 ms.
  EXPECT_GE(member(timings, "redirect_ms"), kHops * (kRedirectDelay.count() - 50));
  // The phases are the final request's own, which did not wait.
  EXPECT_LT(member(timings, "total_ms"), kRedirectDelay.count());
}

TEST(ResponseTimings, VersionOfTheAnswer) {
  const std::pair<std::string, std::string> cases[] = {
      {"HTTP/1.0 200 OK", "1.0"},
      {"HTTP/1.1 200 OK", "1.1"},
  };
  // The label must follow the version in the server's status line, so the same request is reported
  // as 1.0 or 1.1 depending on the answer.
  for (const auto& [statusLine, version] : cases) {
    LoopbackServer server(
        [&](Connection& connection) { connection.send(httpResponse(statusLine, {}, "hello")); });
    SendRequestCaller caller;
    Outcome outcome = caller.call(sendArguments("GET", server.url()));
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ((*outcome)["http_version"], version) << statusLine;
    EXPECT_EQ((*outcome)["body"], "hello") << statusLine;
  }
}

}  // namespace
}  // namespace korvane
