#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/expected.h"
#include "bridge/command_arguments.h"
#include "http/network_options.h"

namespace korvane {

// The `opts` argument of send_request, read but not yet judged.
struct RequestOptions {
  std::string method;
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order they came
  std::optional<std::string> body;                           // null or absent: no body
  std::optional<std::string> requestId = std::nullopt;       // the name cancel_request stops it by
  std::optional<NetworkOptions> network = std::nullopt;      // absent: the defaults throughout
  // An answer of type text/event-stream is to be read live with stream_read (needs requestId).
  bool streamEvents = false;
};

// Reads `opts`, failing with the bridge's texts: "missing field `url`", or the reader's
// description of a value of the wrong type. Fields it does not know are ignored.
Expected<RequestOptions> readRequestOptions(const CommandArguments& args);

}  // namespace korvane
