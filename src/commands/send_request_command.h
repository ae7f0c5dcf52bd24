#pragma once

#include "bridge/command_table.h"
#include "http/http_engine.h"

namespace korvane {

// send_request: reads and checks `opts` at once (a bad argument, method, URL or header is
// answered before anything is sent), then hands the request to the engine. The engine must
// outlive the table.
void registerSendRequestCommand(CommandTable& table, HttpEngine& engine);

}  // namespace korvane
