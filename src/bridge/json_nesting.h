#pragma once

#include <cstddef>
#include <string_view>

namespace korvane {

// How deep a host API message may nest arrays and objects. Far more than any call needs;
// copying or printing a value recurses once per level, and a page script can post a message
// deep enough to exhaust the stack.
inline constexpr std::size_t kMaxMessageNesting = 256;

// Whether JSON text opens more than `limit` arrays or objects inside one another. Reads the
// text once without building anything, so it is safe to ask before parsing.
bool nestsDeeperThan(std::string_view text, std::size_t limit);

}  // namespace korvane
