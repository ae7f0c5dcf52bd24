#pragma once

#include <string>

#include "bridge/command_table.h"

namespace korvane {

// The text a call's answer travels back in: {"ok":true,"value":...} or
// {"ok":false,"error":"..."}. Bytes that are not UTF-8 become U+FFFD rather than failing.
// Takes the outcome by value so that a large value is moved, not copied.
std::string replyEnvelope(Outcome outcome);

// The same, with the bulk member that says which strings of the value travel beside it
// ([{at, id}], see bulk_transfer.h); left out when the list is empty.
std::string replyEnvelope(Outcome outcome, Json bulk);

}  // namespace korvane
