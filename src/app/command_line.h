#pragma once

#include <string>
#include <vector>

namespace korvane {

enum class LaunchAction { Run, PrintVersion, PrintHelp, RunCollections };

struct CommandLine {
  LaunchAction action = LaunchAction::Run;
  bool automation = false;
  // For RunCollections: every argument after "run", given to the runner as they are.
  std::vector<std::string> runArguments;
};

// --version and --help answer at once and win over running; anything unknown is left to the
// toolkit, as a desktop launcher may pass its own options. A first argument "run" starts the
// command-line runner instead of the window, whatever follows it.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

std::string versionText();
std::string helpText();

}  // namespace korvane
