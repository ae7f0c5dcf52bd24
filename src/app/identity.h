#pragma once

namespace korvane {

inline constexpr const char* kProductName = "Korvane";
inline constexpr const char* kVersion = "1.0.0";
inline constexpr const char* kDescription = "Korvane — local-first API client";
// Names the per-user web-view data folder and the window class the .desktop entry matches.
inline constexpr const char* kApplicationId = "com.korvane.app";

}  // namespace korvane
