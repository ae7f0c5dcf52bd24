#pragma once

#include "bridge/command_table.h"
#include "http/http_engine.h"

namespace korvane {

// cancel_request { requestId }: stops the send_request calls sent under that id, which then
// fail with "cancelled". Answers null at once, also for an id that names no call in flight
// (the send may just have finished). The engine must outlive the table.
void registerCancelRequestCommand(CommandTable& table, HttpEngine& engine);

}  // namespace korvane
