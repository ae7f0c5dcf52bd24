#include "bridge/command_table.h"

#include <utility>

namespace korvane {

void CommandTable::add(std::string name, SyncHandler handler) {
  addAsync(std::move(name), [handler = std::move(handler)](const CommandArguments& args,
                                                           Reply reply) { reply(handler(args)); });
}

void CommandTable::addAsync(std::string name, Handler handler) {
  handlers_.insert_or_assign(std::move(name), std::move(handler));
}

bool CommandTable::contains(std::string_view name) const {
  return handlers_.find(name) != handlers_.end();
}

void CommandTable::dispatch(std::string_view name, const Json& arguments, Reply reply) const {
  auto found = handlers_.find(name);
  if (found == handlers_.end()) {
    reply(Failure{"command " + std::string(name) + " not found"});
    return;
  }
  found->second(CommandArguments(name, arguments), std::move(reply));
}

}  // namespace korvane
