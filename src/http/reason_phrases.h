#pragma once

#include <string_view>

namespace korvane {

// The standard reason phrase of a status code, or "" for a code without one. What the
// server wrote after the code is never used.
std::string_view reasonPhrase(int status);

}  // namespace korvane
