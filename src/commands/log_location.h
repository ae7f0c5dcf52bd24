#pragma once

#include <filesystem>
#include <functional>

namespace korvane {

using WritableCheck = std::function<bool(const std::filesystem::path&)>;

// The folder the daily logs go to: logs/ beside the executable while that can be written (a
// build, a portable copy); else, as for an installed binary under /usr, the user's state
// folder, stateHome/korvane/logs. A `logs` that is no folder stays the place, so its failure
// is reported rather than hidden.
std::filesystem::path logsDirectory(const std::filesystem::path& executableDirectory,
                                    const std::filesystem::path& stateHome,
                                    const WritableCheck& writable);

// $XDG_STATE_HOME when it is an absolute path, else ~/.local/state.
std::filesystem::path userStateHome();

// The process may create or change entries in the folder.
bool isWritableFolder(const std::filesystem::path& folder);

}  // namespace korvane
