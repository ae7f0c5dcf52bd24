#include "bridge/command_table.h"

#include <atomic>
#include <exception>
#include <memory>
#include <utility>

namespace korvane {
namespace {

// Lets the table answer a call whose handler threw without risking a second answer when the
// handler had already replied, or handed its reply on, before throwing.
class SingleReply {
 public:
  explicit SingleReply(Reply reply) : reply_(std::move(reply)) {}

  void answer(Outcome outcome) {
    if (answered_.exchange(true)) return;
    Reply reply = std::move(reply_);
    reply(std::move(outcome));
  }

 private:
  Reply reply_;
  std::atomic<bool> answered_{false};
};

std::string messageOf(std::exception_ptr thrown, std::string_view command) {
  try {
    std::rethrow_exception(std::move(thrown));
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "command " + std::string(command) + " failed with an unknown error";
  }
}

// The handler's answer, or its exception as a failure.
Outcome runCatching(const CommandTable::SyncHandler& handler, const CommandArguments& args) {
  try {
    return handler(args);
  } catch (...) {
    return Failure{messageOf(std::current_exception(), args.command())};
  }
}

}  // namespace

void CommandTable::add(std::string name, SyncHandler handler) {
  addAsync(std::move(name), [handler = std::move(handler)](const CommandArguments& args,
                                                           Reply reply) { reply(handler(args)); });
}

void CommandTable::addAsync(std::string name, Handler handler) {
  handlers_.insert_or_assign(std::move(name), std::move(handler));
}

void CommandTable::addQueued(std::string name, SyncHandler handler, WorkQueue& queue) {
  addAsync(std::move(name),
           [handler = std::move(handler), &queue](const CommandArguments& args, Reply reply) {
             // The job shares the arguments: the caller's message is gone by the time it runs.
             queue.post([handler, command = args.command(), arguments = args.shared(),
                         reply = std::move(reply)] {
               reply(runCatching(handler, CommandArguments(command, arguments)));
             });
           });
}

bool CommandTable::contains(std::string_view name) const {
  return handlers_.find(name) != handlers_.end();
}

void CommandTable::dispatch(std::string_view name, Json arguments, Reply reply) const {
  auto found = handlers_.find(name);
  if (found == handlers_.end()) {
    reply(Failure{"command " + std::string(name) + " not found"});
    return;
  }
  auto single = std::make_shared<SingleReply>(std::move(reply));
  // A handler's exception must not unwind into the caller: the bridge calls from GLib's C
  // frames, and the page would wait for ever on a call that never answers.
  try {
    found->second(CommandArguments(name, std::make_shared<const Json>(std::move(arguments))),
                  [single](Outcome outcome) { single->answer(std::move(outcome)); });
  } catch (...) {
    single->answer(Failure{messageOf(std::current_exception(), name)});
  }
}

}  // namespace korvane
