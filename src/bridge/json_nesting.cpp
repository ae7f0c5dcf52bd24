/*
 * Counts open brackets in one pass, ignoring those inside strings, and stops at the first one past
 * the limit.
 */
#include "bridge/json_nesting.h"

namespace korvane {

bool nestsDeeperThan(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char character : text) {
    if (inString) {
      // In "a\"[" the escaped quote does not end the string, so the bracket is not counted.
      if (escaped) {
        escaped = false;
      } else if (character == '\\') {
        escaped = true;
      } else if (character == '"') {
        inString = false;
      }
    } else if (character == '"') {
      inString = true;
    } else if (character == '[' || character == '{') {
      if (++depth > limit) return true;
    } else if ((character == ']' || character == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

}  // namespace korvane
