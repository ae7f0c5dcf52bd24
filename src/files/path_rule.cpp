/*
 * Vets a path in two stages, first its text alone, then what the system finds there.
 */
#include "files/path_rule.h"

#include <sys/stat.h>

namespace korvane {

Status checkPath(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) {
    return Failure{"invalid path: it contains a NUL character"};
  }
  return Done{};
}

Failure notRegularFile() { return Failure{"not a regular file"}; }

Status checkRegularOrMissing(const std::string& path) {
  struct stat metadata {};
  // Any stat failure counts as missing, so a later open or create reports the real error.
  if (::stat(path.c_str(), &metadata) != 0) return Done{};
  if (S_ISREG(metadata.st_mode) || S_ISDIR(metadata.st_mode)) return Done{};
  return notRegularFile();
}

}  // namespace korvane
