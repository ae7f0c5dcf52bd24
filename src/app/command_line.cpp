/*
 * Turns the argument list into one launch action plus its options, and builds the version and help
 * texts. A leading "run" is settled first and hands over the remaining arguments unread; otherwise
 * the whole list is scanned.
 */
#include "app/command_line.h"

#include "app/identity.h"

namespace korvane {

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  // Only the first place counts: "--automation run" still opens the window.
  if (!arguments.empty() && arguments.front() == "run") {
    line.action = LaunchAction::RunCollections;
    line.runArguments.assign(arguments.begin() + 1, arguments.end());
    return line;
  }
  for (const std::string& argument : arguments) {
    if (argument == "--version") {
      line.action = LaunchAction::PrintVersion;
    } else if (argument == "--help" || argument == "-h") {
      // Help yields to a version request already seen, and --version overwrites help, so both
      // orders of the two print the version.
      if (line.action == LaunchAction::Run) line.action = LaunchAction::PrintHelp;
    } else if (argument == "--automation") {
      line.automation = true;
    }
  }
  return line;
}

std::string versionText() { return std::string(kProductName) + " " + kVersion + "\n"; }

std::string helpText() {
  return std::string("Usage: korvane [OPTION]\n       korvane run DATAFILE [RUN OPTION]...\n") +
         kDescription + ".\n\n" +
         "  run            run collections of a data file without a window, for CI\n"
         "                 (korvane run --help lists its options)\n"
         "  --help         show this help and exit\n"
         "  --version      show the version and exit\n"
         "  --automation   let WebKitWebDriver control the window (for tests)\n";
}

}  // namespace korvane
