#include "http/body_limit.h"

#include <array>
#include <utility>

namespace korvane {
namespace {

// The limit in the largest binary unit that divides it, e.g. "1 GiB" or "1500 bytes".
std::string sizeText(std::size_t bytes) {
  static constexpr std::array<std::pair<std::size_t, const char*>, 3> kUnits{{
      {std::size_t{1} << 30, "GiB"},
      {std::size_t{1} << 20, "MiB"},
      {std::size_t{1} << 10, "KiB"},
  }};
  for (const auto& [unit, name] : kUnits) {
    if (bytes >= unit && bytes % unit == 0) return std::to_string(bytes / unit) + " " + name;
  }
  return std::to_string(bytes) + " bytes";
}

}  // namespace

std::string bodyTooLargeCause(std::size_t limit) {
  return "response body too large: it exceeds the " + sizeText(limit) + " limit";
}

}  // namespace korvane
