#pragma once

#include "bridge/command_table.h"

namespace korvane {

// The native file dialogs as the bridge sees them; the shell provides the real ones, tests a
// recording fake.
class DialogService {
 public:
  virtual ~DialogService() = default;
  // options: {filters: [{name, extensions: [...]}], multiple}; answers a path, a list of
  // paths when multiple, or null when cancelled.
  virtual void open(const Json& options, Reply reply) = 0;
  // options: {defaultPath, filters}; answers the chosen path or null. Creates no file.
  virtual void save(const Json& options, Reply reply) = 0;
};

}  // namespace korvane
