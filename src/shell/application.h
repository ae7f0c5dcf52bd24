#pragma once

#include "bridge/command_table.h"

namespace korvane {

struct LaunchOptions {
  // Create the web view for WebDriver control and take dialog answers from a file.
  bool automation = false;
};

// Opens the main window with the UI and runs the event loop until the window is closed.
// Returns the process exit status; a shell that cannot start prints
// "error while running Korvane: <cause>".
int runApplication(const LaunchOptions& options, const CommandTable& commands);

}  // namespace korvane
