/*
 * Puts send_request in front of a loopback server while heads, header counts or bodies reach
 * extreme sizes, and checks that a call ends either in an exact error text or in a complete
 * answer. A test gives LoopbackServer a script, sends a call to server.url() through a
 * SendRequestCaller, then compares the Outcome or the request head the server recorded. Scripts
 * run on the server's worker threads, so what they capture by reference must outlive the server.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bridge/json_reader.h"
#include "http/body_limit.h"

#include "loopback_server.h"
#include "send_request_caller.h"

namespace korvane {
namespace {

using testing::Connection;
using testing::httpResponse;
using testing::LoopbackServer;
using testing::sendArguments;
using testing::SendRequestCaller;

// The request is the oversized side here. The header value alone takes 1 << 20 = 1,048,576 bytes,
// so with the request line and the header's name added the head must pass 1 MB.
TEST(HostileServer, HeadsOverLibcurlsLimitsAreReportedAsTooLarge) {
  LoopbackServer server([](Connection& connection) {
    connection.send(httpResponse("HTTP/1.1 204 No Content", {}, ""));
  });
  SendRequestCaller caller;
  Outcome outcome =
      caller.call(sendArguments("GET", server.url(), Json{{"X-Big", std::string(1 << 20, 'b')}}));
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), "error sending request for url (" + server.url() +
                                 "): request headers too large: the request line and headers "
                                 "may hold at most 1 MB");
}

// Both sizes lie above the 100 KB a line may hold, one by about double and one by a hundredfold,
// and must end in the same text however far past the limit the line runs.
TEST(HostileServer, AHugeHeaderLineIsReportedAsTooLarge) {
  for (std::size_t size : {std::size_t{200'000}, std::size_t{10'000'000}}) {
    LoopbackServer server([size](Connection& connection) {
      connection.send("HTTP/1.1 200 OK\r\nX-Big: " + std::string(size, 'b') +
                      "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    });
    SendRequestCaller caller;
    Outcome outcome = caller.call(sendArguments("GET", server.url()));
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), "error sending request for url (" + server.url() +
                                   "): response header too large: a header line may hold at "
                                   "most 100 KB")
        << size;
  }
}

// The header lines of a head, without the request or status line and the blank line.
std::vector<std::string> headerLines(const std::string& head) {
  // Starting after the first CRLF skips the request line, so the head must hold at least one. At
  // the blank line the next CRLF is found at start itself, so end > start fails and the loop
  // stops.
  std::vector<std::string> lines;
  std::size_t start = head.find("\r\n") + 2;
  for (std::size_t end; (end = head.find("\r\n", start)) != std::string::npos && end > start;
       start = end + 2) {
    lines.push_back(head.substr(start, end - start));
  }
  return lines;
}

// Short distinct header names, so that many fit under libcurl's limits on a head.
std::string shortName(int index) {
  // Writes the index in base 36, highest digit first: 0 gives x0, 35 gives xz, 36 gives x10. The
  // do-while gives index 0 its digit, and no name has a leading zero, so different indexes give
  // different names.
  std::string name;
  do {
    name.insert(name.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[index % 36]);
    index /= 36;
  } while (index > 0);
  return "x" + name;
}

TEST(HostileServer, AHundredThousandRequestHeadersAreSentInOrder) {
  // The largest index, 99,999, becomes x255r, so a line such as "x255r: v" takes at most 10 bytes
  // with its CRLF. All lines together take 952,012 bytes, which leaves the head under the 1 MB
  // limit.
  constexpr int kCount = 100'000;
  Json headers = Json::object();
  for (int index = 0; index < kCount; ++index) {
    membersOf(headers).emplace_back(shortName(index), "v");
  }
  LoopbackServer server([](Connection& connection) {
    connection.send(httpResponse("HTTP/1.1 204 No Content", {}, ""));
  });
  SendRequestCaller caller;
  // Through the bridge's reader, as the page's message arrives.
  Json message{{"kind", "invoke"}, {"command", "send_request"}};
  message["args"] = sendArguments("GET", server.url(), headers);
  auto parsed = readJson(message.dump());
  ASSERT_TRUE(parsed);
  Outcome outcome = caller.call((*parsed)["args"]);
  ASSERT_TRUE(outcome) << outcome.error();

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  auto lines = headerLines(requests[0].head);
  ASSERT_EQ(lines.size(), kCount + 2u);  // after Host and Accept
  // ASSERT ends the test at the first header out of place, where EXPECT could print a hundred
  // thousand failures.
  for (int index = 0; index < kCount; ++index) {
    ASSERT_EQ(lines[index + 2], shortName(index) + ": v");
  }
}

TEST(HostileServer, TwentyThousandResponseHeadersAllArrive) {
  constexpr int kCount = 20'000;
  std::vector<std::string> fields;
  for (int index = 0; index < kCount; ++index) {
    fields.push_back(shortName(index) + ": v");
  }
  // Shares its name with shortName(7) once letter case is ignored. The later value must replace
  // the earlier one while the member keeps its place, so the count below grows by two and not
  // three.
  fields.push_back("X7: last wins");
  LoopbackServer server([fields](Connection& connection) {
    connection.send(httpResponse("HTTP/1.1 200 OK", fields, ""));
  });
  SendRequestCaller caller;
  Outcome outcome = caller.call(sendArguments("GET", server.url()));
  ASSERT_TRUE(outcome) << outcome.error();
  const Json& headers = (*outcome)["headers"];
  ASSERT_EQ(headers.size(), kCount + 2u);  // with Content-Length and Connection
  auto member = headers.begin();
  for (int index = 0; index < kCount; ++index, ++member) {
    ASSERT_EQ(member.key(), shortName(index));
    ASSERT_EQ(member.value(), index == 7 ? "last wins" : "v");
  }
}

TEST(HostileServer, BodiesPastTheLimitFailTheCall) {
  constexpr std::size_t kLimit = 1 << 20;
  // The endless stream is sent in these 64 KiB pieces. Its loop runs from 0 through 2 * kLimit,
  // which makes 33 pieces; Connection::send returns quietly once the client has hung up.
  const std::string chunk(64 * 1024, 'c');
  struct Case {
    std::string name;
    std::function<void(Connection&)> script;
    bool succeeds;
  };
  const Case cases[] = {
      {"exactly the limit",
       [&](Connection& connection) {
         connection.send(httpResponse("HTTP/1.1 200 OK", {}, std::string(kLimit, 'x')));
       },
       true},
      {"announced past the limit, nothing sent",
       [](Connection& connection) {
         // The script returns right after the head, so the announced length alone must produce the
         // too-large error.
         connection.send("HTTP/1.1 200 OK\r\nContent-Length: 5000000000\r\n\r\n");
       },
       false},
      {"a stream that never says its length",
       [&](Connection& connection) {
         connection.send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
         for (std::size_t sent = 0; sent <= 2 * kLimit; sent += chunk.size())
           connection.send(chunk);
       },
       false},
      {"a HEAD answer may announce any length",
       [](Connection& connection) {
         connection.send("HTTP/1.1 200 OK\r\nContent-Length: 5000000000\r\n\r\n");
       },
       true},
  };
  for (const auto& testCase : cases) {
    LoopbackServer server(testCase.script);
    SendRequestCaller caller(kLimit);
    // The case's name selects the method, so renaming the HEAD case would turn it into a GET that
    // fails.
    std::string method = testCase.name.starts_with("a HEAD") ? "HEAD" : "GET";
    Outcome outcome = caller.call(sendArguments(method, server.url()));
    ASSERT_EQ(static_cast<bool>(outcome), testCase.succeeds)
        << testCase.name << ": " << testing::describe(outcome).substr(0, 200);
    if (!testCase.succeeds) {
      EXPECT_EQ(outcome.error(), "request or response body error for url (" + server.url() +
                                     "): response body too large: it exceeds the 1 MiB limit")
          << testCase.name;
    }
  }
  // Checks the wording for the default limit without sending a body of that size.
  EXPECT_EQ(bodyTooLargeCause(kMaxResponseBodyBytes),
            "response body too large: it exceeds the 1 GiB limit");
}

}  // namespace
}  // namespace korvane
