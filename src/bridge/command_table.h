#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "base/json.h"
#include "base/work_queue.h"
#include "bridge/command_arguments.h"

namespace korvane {

using Outcome = Expected<Json>;

// Called exactly once per call, with the result or the failure text. Commands that finish
// later may call it from another thread; the shell moves it to the main thread.
using Reply = std::function<void(Outcome)>;

// The host's commands by name. Knows nothing of windows: a name and JSON arguments in,
// JSON or a message string out.
class CommandTable {
 public:
  using Handler = std::function<void(const CommandArguments&, Reply)>;
  using SyncHandler = std::function<Outcome(const CommandArguments&)>;

  // A command that answers before it returns.
  void add(std::string name, SyncHandler handler);
  // A command that answers whenever its work is done.
  void addAsync(std::string name, Handler handler);
  // A command that answers when it returns, run on the queue's thread: for work that may
  // take long, such as reading or writing files. It answers on that thread.
  void addQueued(std::string name, SyncHandler handler, WorkQueue& queue);

  // Takes the arguments: a large one (a file's content) is moved to the command's thread, never
  // copied on the caller's.
  void dispatch(std::string_view name, Json arguments, Reply reply) const;
  bool contains(std::string_view name) const;

 private:
  std::map<std::string, Handler, std::less<>> handlers_;
};

}  // namespace korvane
