#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "bridge/command_table.h"

namespace korvane {

// Where the running program's executable lives; the daily logs go beside it.
using ExecutablePathLookup = std::function<Expected<std::string>()>;

// Reads /proc/self/exe; fails with "current_exe failed: <system error text>".
Expected<std::string> currentExecutablePath();

// Exactly YYYY-MM-DD in ASCII digits; only the shape counts, so 2025-13-99 passes.
bool isLogDateShape(std::string_view date);

// Appends line + "\n" to <date>.log in the logs folder: beside the executable, or the user's
// state folder when that cannot be written (see log_location.h).
Outcome appendLog(const std::string& date, const std::string& line,
                  const ExecutablePathLookup& executablePath);

// Runs on fileWork's thread, after the file commands called before it.
void registerLogCommand(CommandTable& table, ExecutablePathLookup executablePath,
                        WorkQueue& fileWork);

}  // namespace korvane
