/*
 * Drives send_request end to end against loopback servers and checks both sides: what the server
 * received and what the caller was told. Each test scripts a server, makes a SendRequestCaller,
 * sends one or more calls and then inspects the outcome and the recorded requests. Tests about
 * timing or concurrency use start() with promises to control when the server may answer. Failure
 * tests compare the error text, leaving open the parts worded by libraries.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>

#include "loopback_server.h"
#include "self_signed_tls_server.h"
#include "send_request_caller.h"

namespace korvane {
namespace {

using namespace std::chrono_literals;
using testing::Connection;
using testing::httpResponse;
using testing::LoopbackServer;
using testing::sendArguments;
using testing::SendRequestCaller;

// Builds a script that sends the same bytes on whichever connection it is run for. The closure
// owns the bytes, so a temporary string may be passed in.
LoopbackServer::Script answer(std::string bytes) {
  return [bytes = std::move(bytes)](Connection& connection) { connection.send(bytes); };
}

// Waits, for ten seconds at most, until the server has accepted a connection.
bool connected(const LoopbackServer& server) {
  // Polls up to 2000 times, 5 ms apart. Tests use this after start() to be sure a call is in
  // flight before they go on.
  for (int attempt = 0; attempt < 2000 && server.connections() == 0; ++attempt) {
    std::this_thread::sleep_for(5ms);
  }
  return server.connections() > 0;
}

// A port nothing listens on: bound, then released.
int closedPort() {
  testing::ListeningSocket socket;
  // The port number is read before the socket is destroyed on return, which is what frees the
  // port.
  return socket.port();
}

TEST(SendRequest, SendsOnlyWhatTheCallerAsksFor) {
  LoopbackServer server(answer(httpResponse("HTTP/1.1 200 OK", {}, "")));
  SendRequestCaller caller;
  // The method is given in lower case and must reach the server as GET. The whole head is compared
  // below, so one extra header or a changed order fails the test.
  Outcome outcome = caller.call(sendArguments("get", server.url("/items?page=2")));
  ASSERT_TRUE(outcome) << outcome.error();
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  // No User-Agent, no Accept-Encoding, no body headers: only Host and the default Accept.
  EXPECT_EQ(requests[0].head, "GET /items?page=2 HTTP/1.1\r\nHost: 127.0.0.1:" +
                                  std::to_string(server.port()) + "\r\nAccept: */*\r\n\r\n");
}

TEST(SendRequest, MethodHeadersAndBodyReachTheServer) {
  struct Case {
    std::string method;
    Json headers;
    Json body;
    std::string requestLine;
    // For the optional fields, nullopt means the header must be absent, while an empty string
    // means it must be present with an empty value, as in the patch case with its empty Accept.
    std::optional<std::string> contentLength;
    std::optional<std::string> contentType;
    std::optional<std::string> accept;
    std::string receivedBody;
  };
  const std::string large(5000, 'z');
  // An empty body and a null body differ: delete with "" sends Content-Length: 0, while purge with
  // null sends no length at all. The post case expects no Content-Type, although libcurl adds a
  // form type to POST bodies by default. The purge case shows that a method outside the usual set
  // is upper-cased and sent too.
  const Case cases[] = {
      {"post", Json::object(), "a=1", "POST / HTTP/1.1", "3", std::nullopt, "*/*", "a=1"},
      {"get", Json::object(), "query body", "GET / HTTP/1.1", "10", std::nullopt, "*/*",
       "query body"},
      {"delete", Json::object(), "", "DELETE / HTTP/1.1", "0", std::nullopt, "*/*", ""},
      {"purge", Json::object(), nullptr, "PURGE / HTTP/1.1", std::nullopt, std::nullopt, "*/*", ""},
      {"head", Json::object(), nullptr, "HEAD / HTTP/1.1", std::nullopt, std::nullopt, "*/*", ""},
      {"PUT", Json{{"Content-Type", "application/json"}, {"Accept", "application/json"}}, "{}",
       "PUT / HTTP/1.1", "2", "application/json", "application/json", "{}"},
      {"patch", Json{{"Accept", ""}}, large, "PATCH / HTTP/1.1", "5000", std::nullopt, "", large},
  };
  for (const auto& c : cases) {
    LoopbackServer server(answer(httpResponse("HTTP/1.1 200 OK", {}, "")));
    SendRequestCaller caller;
    Outcome outcome = caller.call(sendArguments(c.method, server.url(), c.headers, c.body));
    ASSERT_TRUE(outcome) << outcome.error();
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u) << c.method;
    const auto& request = requests[0];
    EXPECT_EQ(request.requestLine(), c.requestLine);
    EXPECT_EQ(request.header("Content-Length"), c.contentLength) << c.method;
    EXPECT_EQ(request.header("Content-Type"), c.contentType) << c.method;
    EXPECT_EQ(request.header("Accept"), c.accept) << c.method;
    // This must hold for the 5000-byte body as well: the request may not ask the server for a 100
    // Continue first.
    EXPECT_EQ(request.header("Expect"), std::nullopt) << c.method;
    EXPECT_EQ(request.header("User-Agent"), std::nullopt) << c.method;
    EXPECT_EQ(request.body, c.receivedBody) << c.method;
  }
}

TEST(SendRequest, TheRequestTargetCarriesUpperCaseEscapes) {
  // Braces are escaped in the path but kept in the query. Spaces and non-ASCII characters become
  // escapes of their UTF-8 bytes, so U+00E9 turns into %C3%A9. Escapes already in the target pass
  // through untouched, lower-case digits included, so nothing is escaped twice.
  const std::pair<std::string, std::string> cases[] = {
      {"/{{nope}}", "GET /%7B%7Bnope%7D%7D HTTP/1.1"},
      {"/caf\u00E9 bar?name=J\u00FCrgen&q={x}",
       "GET /caf%C3%A9%20bar?name=J%C3%BCrgen&q={x} HTTP/1.1"},
      {"/%7bas%7Dwritten?x=%c3%a9", "GET /%7bas%7Dwritten?x=%c3%a9 HTTP/1.1"},
  };
  for (const auto& [target, requestLine] : cases) {
    LoopbackServer server(answer(httpResponse("HTTP/1.1 204 No Content", {}, "")));
    SendRequestCaller caller;
    Outcome outcome = caller.call(sendArguments("GET", server.url(target)));
    ASSERT_TRUE(outcome) << outcome.error();
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u) << target;
    EXPECT_EQ(requests[0].requestLine(), requestLine) << target;
  }
}

TEST(SendRequest, AnswersCarryStatusPhraseHeadersAndDecodedBody) {
  struct Case {
    std::string name;
    std::string response;
    int status;
    std::string statusText;
    // A null here means the headers are not compared in that case. Otherwise the whole object must
    // match, which also proves that a header was left out.
    Json headers;
    std::string body;
  };
  // Without a charset the body is read as UTF-8, so the lone bytes E9 and E8 each become U+FFFD. A
  // byte order mark overrides the charset and is not part of the decoded body. Strings holding
  // zero bytes are given an explicit length, or they would end at the first zero. In the gzip case
  // the single byte 8B becomes the three bytes of U+FFFD, so 10 bytes in give 12 out.
  const Case cases[] = {
      {"404", httpResponse("HTTP/1.1 404 Not Found", {}, "missing"), 404, "Not Found",
       Json{{"content-length", "7"}, {"connection", "close"}}, "missing"},
      {"299 has no phrase", httpResponse("HTTP/1.1 299 Whatever", {}, ""), 299, "", nullptr, ""},
      {"own phrase ignored", httpResponse("HTTP/1.1 200 Totally Fine", {}, ""), 200, "OK", nullptr,
       ""},
      {"two Set-Cookie",
       httpResponse("HTTP/1.1 200 OK", {"Set-Cookie: a=1", "Set-Cookie: b=2"}, ""), 200, "OK",
       Json{{"set-cookie", "b=2"}, {"content-length", "0"}, {"connection", "close"}}, ""},
      {"raw UTF-8 header left out",
       httpResponse("HTTP/1.1 200 OK", {"X-City: M\xC3\xBCnchen", "X-Plain: ok"}, ""), 200, "OK",
       Json{{"x-plain", "ok"}, {"content-length", "0"}, {"connection", "close"}}, ""},
      {"interim head forgotten",
       "HTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\r\n" +
           httpResponse("HTTP/1.1 201 Created", {"X-Final: yes"}, "made"),
       201, "Created", Json{{"x-final", "yes"}, {"content-length", "4"}, {"connection", "close"}},
       "made"},
      {"204", "HTTP/1.1 204 No Content\r\nX-Request-Id: 42\r\nConnection: close\r\n\r\n", 204,
       "No Content", Json{{"x-request-id", "42"}, {"connection", "close"}}, ""},
      {"ISO-8859-1 with charset",
       httpResponse("HTTP/1.1 200 OK", {"Content-Type: text/plain; charset=iso-8859-1"},
                    "caf\xE9 cr\xE8me"),
       200, "OK", nullptr, "caf\u00E9 cr\u00E8me"},
      {"ISO-8859-1 without charset",
       httpResponse("HTTP/1.1 200 OK", {"Content-Type: text/plain"}, "caf\xE9 cr\xE8me"), 200, "OK",
       nullptr, "caf\uFFFD cr\uFFFDme"},
      {"UTF-16LE mark beats the charset",
       httpResponse("HTTP/1.1 200 OK", {"Content-Type: text/plain; charset=iso-8859-1"},
                    std::string("\xFF\xFEh\x00\xE9\x00", 6)),
       200, "OK", nullptr, "h\u00E9"},
      // Compressed bodies are neither asked for nor undone: the bytes decode as they came.
      {"gzip left as is",
       httpResponse("HTTP/1.1 200 OK", {"Content-Encoding: gzip"},
                    std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03", 10)),
       200, "OK", nullptr, std::string("\x1F\uFFFD\x08\x00\x00\x00\x00\x00\x00\x03", 12)},
  };
  for (const auto& c : cases) {
    LoopbackServer server(answer(c.response));
    SendRequestCaller caller;
    Outcome outcome = caller.call(sendArguments("GET", server.url()));
    ASSERT_TRUE(outcome) << c.name << ": " << outcome.error();
    const Json& response = *outcome;
    EXPECT_EQ(response["status"], c.status) << c.name;
    EXPECT_EQ(response["status_text"], c.statusText) << c.name;
    if (!c.headers.is_null()) {
      EXPECT_EQ(response["headers"], c.headers) << c.name;
    }
    EXPECT_EQ(response["body"], c.body) << c.name;
    EXPECT_TRUE(response["elapsed_ms"].is_number_integer()) << c.name;
    EXPECT_GE(response["elapsed_ms"].get<long long>(), 0) << c.name;
    // Members in the order the page reads them.
    std::vector<std::string> keys;
    for (const auto& item : response.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"status", "status_text", "headers", "body",
                                              "elapsed_ms", "timings", "http_version",
                                              "header_list", "wire_bytes"}));
    ASSERT_EQ(server.requests().size(), 1u);
    // A server could compress its answer if this header were sent, and the body would then arrive
    // undecoded.
    EXPECT_EQ(server.requests()[0].header("Accept-Encoding"), std::nullopt);
  }
}

TEST(SendRequest, RefusesBadRequestsBeforeConnecting) {
  LoopbackServer server(answer(httpResponse("HTTP/1.1 200 OK", {}, "")));
  // A bad method gives a bare message, while bad URLs and header values name the URL as well. The
  // last case has a line break in a header value, which would otherwise split the request head.
  const std::pair<Json, std::string> cases[] = {
      {sendArguments("", server.url()), "invalid HTTP method"},
      {sendArguments("GE T", server.url()), "invalid HTTP method"},
      {sendArguments("get", "/users/1"),
       "builder error for url (/users/1): relative URL without a base"},
      {sendArguments("get", "ftp://127.0.0.1/"),
       "builder error for url (ftp://127.0.0.1/): URL scheme is not allowed"},
      {sendArguments("get", server.url(), Json{{"X-Note", "line\nbreak"}}),
       "builder error for url (" + server.url() + "): failed to parse header value"},
  };
  SendRequestCaller caller;
  for (const auto& [arguments, failure] : cases) {
    Outcome outcome = caller.call(arguments);
    ASSERT_FALSE(outcome) << failure;
    EXPECT_EQ(outcome.error(), failure);
  }
  // One server is shared by the cases, so a single zero here shows that none of them opened a
  // connection.
  EXPECT_EQ(server.connections(), 0);
}

// /hop/N redirects to /hop/N-1 until /hop/0, which answers 200.
LoopbackServer::Script redirectChain() {
  return [](Connection& connection) {
    std::string line = connection.request().requestLine();
    // Moves past "/hop/" and reads the number up to the next space, so "/hop/10" gives 10.
    int hop = std::atoi(line.c_str() + line.find("/hop/") + 5);
    if (hop == 0) {
      connection.send(httpResponse("HTTP/1.1 200 OK", {}, "arrived"));
    } else {
      connection.send(httpResponse("HTTP/1.1 302 Found",
                                   {"Location: /hop/" + std::to_string(hop - 1)}, "moving on"));
    }
  };
}

TEST(SendRequest, FollowsNineRedirectsButNotTen) {
  LoopbackServer server(redirectChain(), 32);
  SendRequestCaller caller;

  Outcome nine = caller.call(sendArguments("GET", server.url("/hop/9")));
  ASSERT_TRUE(nine) << nine.error();
  EXPECT_EQ((*nine)["status"], 200);
  EXPECT_EQ((*nine)["body"], "arrived");
  // Nine redirects make ten requests, from /hop/9 down to /hop/0.
  EXPECT_EQ(server.requests().size(), 10u);

  Outcome ten = caller.call(sendArguments("GET", server.url("/hop/10")));
  ASSERT_FALSE(ten);
  // The tenth request, to /hop/1, is the one whose redirect is refused.
  EXPECT_EQ(ten.error(),
            "error following redirect for url (" + server.url("/hop/1") + "): too many redirects");
  // The server's record covers both calls: ten requests from the first, plus ten from the second,
  // /hop/10 down to /hop/1.
  EXPECT_EQ(server.requests().size(), 20u);
}

TEST(SendRequest, RedirectsChangeMethodAndBodyByStatus) {
  struct Case {
    int status;
    std::string method;
    std::string followedLine;
    std::string followedBody;
  };
  // 301 and 303 turn a POST into a GET without a body. 307 and 308 repeat the original method and
  // body.
  const Case cases[] = {
      {303, "POST", "GET /to HTTP/1.1", ""},
      {301, "POST", "GET /to HTTP/1.1", ""},
      {307, "POST", "POST /to HTTP/1.1", "payload"},
      {308, "PUT", "PUT /to HTTP/1.1", "payload"},
  };
  for (const auto& c : cases) {
    LoopbackServer server([&](Connection& connection) {
      // The spaces on both sides make this match the whole target in the request line, so /to
      // takes the other branch.
      if (connection.request().requestLine().find(" /from ") != std::string::npos) {
        connection.send(
            httpResponse("HTTP/1.1 " + std::to_string(c.status) + " Moved", {"Location: /to"}, ""));
      } else {
        connection.send(httpResponse("HTTP/1.1 200 OK", {}, "done"));
      }
    });
    SendRequestCaller caller;
    Outcome outcome = caller.call(sendArguments(c.method, server.url("/from"),
                                                Json{{"Content-Type", "text/plain"}}, "payload"));
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ((*outcome)["body"], "done");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].requestLine(), c.followedLine) << c.status;
    EXPECT_EQ(requests[1].body, c.followedBody) << c.status;
    bool bodyKept = !c.followedBody.empty();
    // Headers that describe the body must go when the body goes, even though the caller set
    // Content-Type explicitly.
    EXPECT_EQ(requests[1].header("Content-Type").has_value(), bodyKept) << c.status;
    EXPECT_EQ(requests[1].header("Content-Length").has_value(), bodyKept) << c.status;
  }
}

TEST(SendRequest, CredentialsStayOnTheirHost) {
  // 127.0.0.1 and localhost reach the same server but are different hosts by name.
  for (std::string target : {"127.0.0.1", "localhost"}) {
    LoopbackServer server([&](Connection& connection) {
      if (connection.request().requestLine().find(" /from ") != std::string::npos) {
        // The redirect target travels in the request's own X-Next header, so one script serves
        // both host names.
        connection.send(httpResponse("HTTP/1.1 302 Found",
                                     {"Location: " + connection.request().header("X-Next").value()},
                                     ""));
      } else {
        connection.send(httpResponse("HTTP/1.1 200 OK", {}, ""));
      }
    });
    SendRequestCaller caller;
    Json headers{{"Authorization", "Bearer secret"},
                 {"Cookie", "session=1"},
                 {"X-Next", server.url(target, "/to")}};
    Outcome outcome = caller.call(sendArguments("GET", server.url("/from"), headers));
    ASSERT_TRUE(outcome) << outcome.error();
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    bool sameHost = target == "127.0.0.1";
    EXPECT_EQ(requests[1].header("Authorization").has_value(), sameHost) << target;
    EXPECT_EQ(requests[1].header("Cookie").has_value(), sameHost) << target;
    // An ordinary custom header is the control: it follows the redirect to either host, so the
    // checks above are about credentials and not about headers in general.
    EXPECT_EQ(requests[1].header("X-Next").has_value(), true) << target;
  }
}

TEST(SendRequest, ElapsedStopsWhenTheHeadArrives) {
  // The head goes out at once and the body 1500 ms later. The call as a whole must therefore take
  // at least that long, while elapsed_ms must stay below it.
  constexpr auto kBodyDelay = 1500ms;
  LoopbackServer server([&](Connection& connection) {
    connection.send("HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\n");
    connection.pause(kBodyDelay);
    connection.send("late");
  });
  SendRequestCaller caller;
  auto started = std::chrono::steady_clock::now();
  Outcome outcome = caller.call(sendArguments("GET", server.url()));
  auto total = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ((*outcome)["body"], "late");
  EXPECT_GE(total, kBodyDelay);
  EXPECT_LT((*outcome)["elapsed_ms"].get<long long>(), kBodyDelay.count());
}

TEST(SendRequest, CallsInFlightDoNotWaitForEachOther) {
  // The slow server answers only once the fast call has been answered, which can only
  // happen if both are in flight together.
  std::promise<void> fastAnswered;
  // Shared because the script captures the future by copy, which a plain std::future does not
  // allow.
  auto released = fastAnswered.get_future().share();
  LoopbackServer slow([released](Connection& connection) {
    // The limit lets the script finish even if the signal never comes.
    released.wait_for(30s);
    connection.send(httpResponse("HTTP/1.1 200 OK", {}, "slow"));
  });
  LoopbackServer fast(answer(httpResponse("HTTP/1.1 200 OK", {}, "fast")));
  SendRequestCaller caller;
  auto slowCall = caller.start(sendArguments("GET", slow.url()));
  // Without this wait the fast call could start before the slow one had reached its server, and
  // the two might not overlap.
  ASSERT_TRUE(connected(slow));
  Outcome fastOutcome = caller.call(sendArguments("GET", fast.url()));
  // Signalled before the fast outcome is checked, so the slow server is released even when that
  // check ends the test.
  fastAnswered.set_value();
  ASSERT_TRUE(fastOutcome) << fastOutcome.error();
  EXPECT_EQ((*fastOutcome)["body"], "fast");
  ASSERT_EQ(slowCall.wait_for(1min), std::future_status::ready);
  Outcome slowOutcome = slowCall.get();
  ASSERT_TRUE(slowOutcome) << slowOutcome.error();
  EXPECT_EQ((*slowOutcome)["body"], "slow");
}

TEST(SendRequest, BodyCutShortFailsTheCall) {
  // The head promises 100 bytes but only 14 follow, so the transfer ends with a partial body. The
  // call must fail instead of returning what did arrive.
  LoopbackServer server(answer("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this much"));
  SendRequestCaller caller;
  Outcome outcome = caller.call(sendArguments("GET", server.url("/cut")));
  ASSERT_FALSE(outcome);
  EXPECT_TRUE(outcome.error().starts_with("request or response body error for url (" +
                                          server.url("/cut") + "): "))
      << outcome.error();
}

TEST(SendRequest, ConnectionRefusedNamesTheOsError) {
  std::string url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/";
  SendRequestCaller caller;
  Outcome outcome = caller.call(sendArguments("GET", url));
  ASSERT_FALSE(outcome);
  // The start and the end are fixed by the engine's own format; the text between them comes from
  // libcurl and is not compared. 111 is ECONNREFUSED on Linux.
  EXPECT_TRUE(outcome.error().starts_with("error sending request for url (" + url + "): "))
      << outcome.error();
  EXPECT_TRUE(outcome.error().ends_with(": Connection refused (os error 111)")) << outcome.error();
}

TEST(SendRequest, SelfSignedCertificateIsRejected) {
  testing::SelfSignedTlsServer server;
  SendRequestCaller caller;
  Outcome outcome = caller.call(sendArguments("GET", server.url()));
  ASSERT_FALSE(outcome);
  EXPECT_TRUE(outcome.error().starts_with("error sending request for url (" + server.url() + "): "))
      << outcome.error();
  // The exact wording depends on the TLS library, so only the word is looked for.
  EXPECT_NE(outcome.error().find("certificate"), std::string::npos) << outcome.error();
  // Confirms the refusal from the server's side: SSL_accept never succeeded, so no HTTP answer was
  // sent over this connection.
  EXPECT_EQ(server.handshakesCompleted(), 0);
}

// Sets an environment variable for one test.
class ScopedEnvironment {
 public:
  // Keeps the pointer and not a copy of the name, so the name must outlive this object; a string
  // literal does. An existing value is overwritten.
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    ::setenv(name, value.c_str(), 1);
  }
  // Removes the variable and does not restore an earlier value, so this suits variables that were
  // unset before the test, as the proxy variables are after process setup.
  ~ScopedEnvironment() { ::unsetenv(name_); }

 private:
  const char* name_;
};

TEST(SendRequest, UpperCaseHttpProxyIsUsed) {
  LoopbackServer target(answer(httpResponse("HTTP/1.1 200 OK", {}, "direct")));
  LoopbackServer proxy(answer(httpResponse("HTTP/1.1 200 OK", {}, "via proxy")));
  // Set before the caller is built and removed after it is destroyed, since locals are destroyed
  // in reverse order. libcurl by itself reads only the lower-case http_proxy, so the upper-case
  // name has to be handled on top of it.
  ScopedEnvironment setting("HTTP_PROXY", proxy.url());
  SendRequestCaller caller;
  Outcome outcome = caller.call(sendArguments("GET", target.url("/proxied")));
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ((*outcome)["body"], "via proxy");
  ASSERT_EQ(proxy.requests().size(), 1u);
  // A plain HTTP proxy receives the full URL in the request line instead of just the path, because
  // it has to learn the target host from it.
  EXPECT_EQ(proxy.requests()[0].requestLine(), "GET " + target.url("/proxied") + " HTTP/1.1");
  EXPECT_EQ(target.connections(), 0);
}

TEST(SendRequest, StoppingTheEngineDropsCallsInFlight) {
  std::promise<void> testDone;
  auto done = testDone.get_future().share();
  LoopbackServer server([done](Connection& connection) {
    done.wait_for(30s);
    connection.send(httpResponse("HTTP/1.1 200 OK", {}, ""));
  });
  // Declared outside the inner block so that it outlives the caller and its engine.
  std::future<Outcome> pending;
  {
    SendRequestCaller caller;
    pending = caller.start(sendArguments("GET", server.url()));
    // The call must have reached the server before the block ends; otherwise this would test
    // dropping a call that had not yet connected.
    ASSERT_TRUE(connected(server));
  }
  // Released only after the engine is gone, so the server cannot answer in time to complete the
  // call normally.
  testDone.set_value();
  // The reply was released unanswered: the page-side promise is broken, not left hanging.
  ASSERT_EQ(pending.wait_for(1min), std::future_status::ready);
  // The callback held the last reference to the promise. Destroying it without an answer makes the
  // future ready with a broken promise error, which get() throws.
  EXPECT_THROW(pending.get(), std::future_error);
}

}  // namespace
}  // namespace korvane
