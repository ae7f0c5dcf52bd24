/*
 * Checks the requestId and moves the reply into the engine, so this handler itself answers only a
 * bad argument.
 */
#include "commands/stream_read_command.h"

namespace korvane {

void registerStreamReadCommand(CommandTable& table, HttpEngine& engine) {
  table.addAsync("stream_read", [&engine](const CommandArguments& args, Reply reply) {
    auto requestId = args.string("requestId");
    if (!requestId) {
      reply(requestId.failure());
      return;
    }
    engine.readStream(*requestId, std::move(reply));
  });
}

}  // namespace korvane
