#pragma once

#include <string_view>

#include "bridge/expected.h"

namespace korvane {

// Whether a path may be handed to the file system at all. The system reads a path up to its
// first NUL byte, so a path holding one would silently name a different, shorter path: every
// file operation refuses it instead.
Status checkPath(std::string_view path);

}  // namespace korvane
