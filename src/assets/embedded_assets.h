#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// The served file's bytes, e.g. for "/index.html"; nothing when no such file is embedded.
// The files (ui/, the vendored npm files and the icons) are compiled in at build time as a
// GLib resource bundle (scripts/embed-assets.cmake).
std::optional<std::string> loadEmbeddedAsset(std::string_view path);

// A file built in for the host's own use and never served, e.g. "/host_api.js".
std::optional<std::string> loadHostFile(std::string_view path);

// The media type a served file is handed over with, from its extension.
std::string_view mediaTypeForPath(std::string_view path);

}  // namespace korvane
