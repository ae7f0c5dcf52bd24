/*
 * Chooses the logs folder from the executable's folder and the user's state folder. The write
 * check is passed in as a function, so the choice itself does not depend on how access is tested.
 */
#include "commands/log_location.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "files/path_rule.h"

namespace korvane {

namespace fs = std::filesystem;

fs::path logsDirectory(const fs::path& executableDirectory, const fs::path& stateHome,
                       const WritableCheck& writable) {
  fs::path beside = executableDirectory / "logs";
  // A path the file system cannot take names no folder to test; creating it reports why.
  if (!checkPath(beside.native())) return beside;
  std::error_code error;
  bool exists = fs::exists(beside, error);
  // An existing logs must itself be writable; a missing one needs a writable parent to be created
  // in. With neither, /usr/bin gives way to the state folder.
  if (exists ? writable(beside) : writable(executableDirectory)) return beside;
  if (exists && !fs::is_directory(beside, error)) return beside;
  return stateHome / "korvane" / "logs";
}

fs::path userStateHome() {
  // An empty value is not absolute either, so it also falls through to the home folder.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && fs::path(state).is_absolute()) {
    return state;
  }
  const char* home = std::getenv("HOME");
  // Without a usable HOME the password database is asked, and without an entry there the result is
  // /.local/state.
  if (!home || !*home) {
    const passwd* entry = ::getpwuid(::getuid());
    home = entry ? entry->pw_dir : "/";
  }
  return fs::path(home) / ".local" / "state";
}

bool isWritableFolder(const fs::path& folder) { return ::access(folder.c_str(), W_OK) == 0; }

}  // namespace korvane
