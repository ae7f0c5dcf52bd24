#pragma once

#include <string>
#include <vector>

namespace korvane {

enum class LaunchAction { Run, PrintVersion, PrintHelp };

struct CommandLine {
  LaunchAction action = LaunchAction::Run;
  bool automation = false;
};

// --version and --help answer at once and win over running; anything unknown is left to the
// toolkit, as a desktop launcher may pass its own options.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

std::string versionText();
std::string helpText();

}  // namespace korvane
