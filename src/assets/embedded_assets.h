#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvane {

// One file of the UI, stored deflated in the executable's read-only data.
struct EmbeddedAsset {
  std::string_view path;  // as served, e.g. "/index.html"
  std::size_t offset;
  std::size_t compressedSize;
  std::size_t size;
};

// Generated at build time from ui/, the vendored npm files and the icons.
std::span<const EmbeddedAsset> embeddedAssets();
const unsigned char* embeddedAssetBlob();

// The served file's bytes, inflated; nothing when no such file is embedded.
std::optional<std::string> loadEmbeddedAsset(std::string_view path);

// The media type a served file is handed over with, from its extension.
std::string_view mediaTypeForPath(std::string_view path);

}  // namespace korvane
