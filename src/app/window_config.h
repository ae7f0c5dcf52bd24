#pragma once

namespace korvane {

// Built in, never remembered: every start opens at this size, centred.
struct WindowConfig {
  const char* title = "Korvane";
  int width = 1200;
  int height = 760;
  int minimumWidth = 800;
  int minimumHeight = 500;
};

}  // namespace korvane
