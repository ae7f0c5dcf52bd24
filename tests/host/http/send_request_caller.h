#pragma once

#include <future>
#include <string>

#include "bridge/command_table.h"
#include "http/http_engine.h"
#include "http/send_request_command.h"

namespace korvane::testing {

// send_request through a real command table and engine, as the bridge calls it.
class SendRequestCaller {
 public:
  explicit SendRequestCaller(std::size_t maxBodyBytes = kMaxResponseBodyBytes)
      : engine_(maxBodyBytes) {
    registerSendRequestCommand(table_, engine_);
  }

  std::future<Outcome> start(const Json& arguments);
  // Waits for the answer; a call that never answers fails the test after a minute instead
  // of hanging it.
  Outcome call(const Json& arguments);

 private:
  HttpEngine engine_;  // before the table, so it outlives the handler that points to it
  CommandTable table_;
};

// {"opts": {"method": ..., "url": ..., "headers": ..., "body": ...}}
Json sendArguments(const std::string& method, const std::string& url, Json headers = Json::object(),
                   Json body = nullptr);

// The answer's body text, or the failure text when the call failed.
std::string describe(const Outcome& outcome);

}  // namespace korvane::testing
