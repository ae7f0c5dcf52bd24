#pragma once

#include <string_view>

namespace korvane {

// The origin the UI document is served from; nothing else may replace it in the window.
inline constexpr std::string_view kAppOrigin = "korvane://app";
inline constexpr std::string_view kAppStartUri = "korvane://app/index.html";

// A document of the app itself (its bulk content is not one).
bool isAppDocumentUri(std::string_view uri);

// A file the page generated itself (an object URL of its own origin), e.g. a data export.
bool isAppGeneratedFileUri(std::string_view uri);

// The served path of an app URI ("/index.html" for the bare origin), or "" when the URI is
// not the app's.
std::string_view appPathOf(std::string_view uri);

}  // namespace korvane
