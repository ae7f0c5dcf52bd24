/*
 * Passes a checked requestId to the engine and answers null whatever the cancel finds, as its
 * result is not looked at.
 */
#include "commands/cancel_request_command.h"

namespace korvane {

void registerCancelRequestCommand(CommandTable& table, HttpEngine& engine) {
  table.add("cancel_request", [&engine](const CommandArguments& args) -> Outcome {
    auto requestId = args.string("requestId");
    if (!requestId) return requestId.failure();
    engine.cancel(std::move(*requestId));
    return Json(nullptr);
  });
}

}  // namespace korvane
