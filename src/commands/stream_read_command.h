#pragma once

#include "bridge/command_table.h"
#include "http/http_engine.h"

namespace korvane {

// stream_read { requestId }: the next part of a send_request answer read live (one sent with
// streamEvents whose head said text/event-stream): {text, done, error}, everything that arrived
// since the last read, or the next arrival when nothing waits. done comes once, with error null
// when the server ended the body, "cancelled" after cancel_request, else the failure's text.
// The engine must outlive the table.
void registerStreamReadCommand(CommandTable& table, HttpEngine& engine);

}  // namespace korvane
