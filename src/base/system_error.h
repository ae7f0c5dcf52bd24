#pragma once

#include <string>

namespace korvane {

// The operating system's description of errnum followed by " (os error N)".
std::string systemErrorText(int errnum);

}  // namespace korvane
