/*
 * Turns the callback style of the command table into futures that tests can wait on. Each command
 * goes through dispatchCommand, and the blocking calls add a one-minute limit. A static object
 * prepares libcurl and the environment before the tests run.
 */
#include "send_request_caller.h"

#include <chrono>
#include <cstdlib>
#include <memory>

#include "http/curl_handles.h"

namespace korvane::testing {
namespace {

// libcurl is set up before any test thread starts. The machine's own proxy variables are
// cleared so that loopback requests go straight to the test servers; tests that are about
// proxies set their own.
struct TestProcess {
  TestProcess() {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
      ::unsetenv(name);
    }
  }
  // Members are built before the constructor body, so libcurl is set up before the proxy variables
  // are cleared.
  CurlGlobal curl;
};
const TestProcess process;

std::future<Outcome> dispatchCommand(const CommandTable& table, std::string_view command,
                                     const Json& arguments) {
  // Shared so that the callback can be copied and can answer after this function has returned. If
  // the last copy is dropped unanswered, the future reports a broken promise.
  auto promise = std::make_shared<std::promise<Outcome>>();
  auto future = promise->get_future();
  table.dispatch(command, arguments,
                 [promise](Outcome outcome) { promise->set_value(std::move(outcome)); });
  return future;
}

Outcome answerWithinAMinute(std::future<Outcome> future) {
  // A timeout becomes an ordinary Failure, so callers handle it like any failed request.
  if (future.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
    return Failure{"no answer within a minute"};
  }
  return future.get();
}

}  // namespace

std::future<Outcome> SendRequestCaller::start(const Json& arguments) {
  return dispatchCommand(table_, "send_request", arguments);
}

Outcome SendRequestCaller::call(const Json& arguments) {
  return answerWithinAMinute(start(arguments));
}

Outcome SendRequestCaller::invoke(std::string_view command, const Json& arguments) {
  return answerWithinAMinute(dispatchCommand(table_, command, arguments));
}

Json sendArguments(const std::string& method, const std::string& url, Json headers, Json body) {
  Json opts = Json::object();
  opts["method"] = method;
  opts["url"] = url;
  opts["headers"] = std::move(headers);
  opts["body"] = std::move(body);
  return Json{{"opts", opts}};
}

Json withRequestId(Json arguments, const std::string& requestId) {
  // The arguments were taken by value, so the caller's own object stays unchanged.
  arguments["opts"]["requestId"] = requestId;
  return arguments;
}

std::string describe(const Outcome& outcome) {
  if (!outcome) return "failure: " + outcome.error();
  return outcome->dump();
}

}  // namespace korvane::testing
