#pragma once

#include <cstddef>
#include <string>

namespace korvane {

// The largest answer body a call keeps. Generous for any API, yet a body that never ends
// fails the call instead of growing until the system kills the app, and with it every edit
// not yet saved.
inline constexpr std::size_t kMaxResponseBodyBytes = std::size_t{1} << 30;

// "response body too large: it exceeds the 1 GiB limit" for a limit of 1 GiB.
std::string bodyTooLargeCause(std::size_t limit);

}  // namespace korvane
