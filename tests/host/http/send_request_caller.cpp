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
  CurlGlobal curl;
};
const TestProcess process;

}  // namespace

std::future<Outcome> SendRequestCaller::start(const Json& arguments) {
  auto promise = std::make_shared<std::promise<Outcome>>();
  auto future = promise->get_future();
  table_.dispatch("send_request", arguments,
                  [promise](Outcome outcome) { promise->set_value(std::move(outcome)); });
  return future;
}

Outcome SendRequestCaller::call(const Json& arguments) {
  auto future = start(arguments);
  if (future.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
    return Failure{"no answer within a minute"};
  }
  return future.get();
}

Json sendArguments(const std::string& method, const std::string& url, Json headers, Json body) {
  Json opts = Json::object();
  opts["method"] = method;
  opts["url"] = url;
  opts["headers"] = std::move(headers);
  opts["body"] = std::move(body);
  return Json{{"opts", opts}};
}

std::string describe(const Outcome& outcome) {
  if (!outcome) return "failure: " + outcome.error();
  return outcome->dump();
}

}  // namespace korvane::testing
