#include "files/path_rule.h"

namespace korvane {

Status checkPath(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) {
    return Failure{"invalid path: it contains a NUL character"};
  }
  return Done{};
}

}  // namespace korvane
