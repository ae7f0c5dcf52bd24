/*
 * Picks a media type by comparing the end of a path with a fixed table, falling back to a generic
 * binary type.
 */
#include <array>
#include <utility>

#include "assets/embedded_assets.h"

namespace korvane {

std::string_view mediaTypeForPath(std::string_view path) {
  // The count must match the rows: a spare entry would have an empty extension, which matches
  // every non-empty path.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kTypes{{
      {".html", "text/html"},
      {".css", "text/css"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".txt", "text/plain"},
      {".map", "application/json"},
  }};
  for (const auto& [extension, type] : kTypes) {
    // Case matters, and a path that is nothing but an extension, such as ".js", gets the fallback.
    if (path.size() > extension.size() && path.ends_with(extension)) return type;
  }
  return "application/octet-stream";
}

}  // namespace korvane
