#pragma once

#include <future>
#include <string>

#include "bridge/command_table.h"
#include "commands/cancel_request_command.h"
#include "commands/send_request_command.h"
#include "commands/stream_read_command.h"
#include "http/http_engine.h"

namespace korvane::testing {

// send_request and cancel_request through a real command table and engine, as the bridge
// calls them.
class SendRequestCaller {
 public:
  explicit SendRequestCaller(std::size_t maxBodyBytes = kMaxResponseBodyBytes)
      : engine_(maxBodyBytes) {
    registerSendRequestCommand(table_, engine_);
    registerCancelRequestCommand(table_, engine_);
    registerStreamReadCommand(table_, engine_);
  }
  explicit SendRequestCaller(EngineSettings settings) : engine_(std::move(settings)) {
    registerSendRequestCommand(table_, engine_);
    registerCancelRequestCommand(table_, engine_);
    registerStreamReadCommand(table_, engine_);
  }

  std::future<Outcome> start(const Json& arguments);
  // Waits for the answer; a call that never answers fails the test after a minute instead
  // of hanging it.
  Outcome call(const Json& arguments);
  // Any command of the table, with the same bound on the wait.
  Outcome invoke(std::string_view command, const Json& arguments);

 private:
  HttpEngine engine_;  // before the table, so it outlives the handler that points to it
  CommandTable table_;
};

// {"opts": {"method": ..., "url": ..., "headers": ..., "body": ...}}
Json sendArguments(const std::string& method, const std::string& url, Json headers = Json::object(),
                   Json body = nullptr);

// The same arguments with opts.requestId set.
Json withRequestId(Json arguments, const std::string& requestId);

// The answer's body text, or the failure text when the call failed.
std::string describe(const Outcome& outcome);

}  // namespace korvane::testing
