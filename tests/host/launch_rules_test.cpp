/*
 * Checks two decisions made at launch: what the command line asks for, and which folder receives
 * the logs. The log rule is given its writability check as a function, so the tests choose which
 * folders count as writable without changing permissions. The fallback folder is tested
 * separately, through the environment variables it is derived from.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "app/command_line.h"
#include "commands/log_location.h"
#include "temp_dir.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::writeBytes;

TEST(CommandLine, VersionAndHelpAnswerAtOnceAndUnknownOptionsAreLeftAlone) {
  struct Case {
    std::vector<std::string> arguments;
    LaunchAction action;
    bool automation;
  };
  // With both options given, --version wins even though --help comes first. The word run selects
  // the runner only as the first argument: after --automation it is passed over and the action
  // stays Run.
  const Case cases[] = {
      {{}, LaunchAction::Run, false},
      {{"--automation"}, LaunchAction::Run, true},
      {{"--version"}, LaunchAction::PrintVersion, false},
      {{"--help", "--version"}, LaunchAction::PrintVersion, false},
      {{"-h"}, LaunchAction::PrintHelp, false},
      {{"--gtk-debug=all", "--automation", "--help"}, LaunchAction::PrintHelp, true},
      // "run" first hands every later argument to the runner, --help and --version too.
      {{"run", "data.json", "--help", "--version", "--automation"},
       LaunchAction::RunCollections,
       false},
      {{"--automation", "run"}, LaunchAction::Run, true},
  };
  for (const Case& each : cases) {
    CommandLine line = parseCommandLine(each.arguments);
    EXPECT_EQ(line.action, each.action) << ::testing::PrintToString(each.arguments);
    EXPECT_EQ(line.automation, each.automation) << ::testing::PrintToString(each.arguments);
  }
  // The version is written once, in project(); the build hands it to this test as well.
  EXPECT_EQ(versionText(), "Korvane " KORVANE_PROJECT_VERSION "\n");
  // The runner receives what follows run, without the word itself.
  EXPECT_EQ(parseCommandLine({"run", "data.json", "--help"}).runArguments,
            (std::vector<std::string>{"data.json", "--help"}));
  for (const char* option : {"--help", "--version", "--automation", "run"}) {
    EXPECT_NE(helpText().find(option), std::string::npos) << option;
  }
}

// Which folders the check reports as writable, and where the logs go.
TEST(LogLocation, BesideTheExecutableWhileWritableElseTheUsersStateFolder) {
  TempDir dir;
  fs::path exe = dir.path() / "bin";
  fs::path state = dir.path() / "state";
  fs::create_directories(exe);
  // The returned check keeps its own copy of the set and compares exact paths, so listing exe says
  // nothing about exe / "logs".
  auto writableOnly = [](std::set<fs::path> folders) {
    return [folders](const fs::path& folder) { return folders.count(folder) > 0; };
  };
  EXPECT_EQ(logsDirectory(exe, state, writableOnly({exe})), exe / "logs")
      << "a build or a portable copy";
  EXPECT_EQ(logsDirectory(exe, state, writableOnly({})), state / "korvane/logs")
      << "installed under /usr";

  // Once the logs folder exists, its own writability decides and that of exe no longer does: exe /
  // "logs" alone is enough, and exe alone is not.
  fs::create_directory(exe / "logs");
  EXPECT_EQ(logsDirectory(exe, state, writableOnly({exe / "logs"})), exe / "logs")
      << "a logs folder made writable";
  EXPECT_EQ(logsDirectory(exe, state, writableOnly({exe})), state / "korvane/logs")
      << "a logs folder that is not";

  // With a plain file in the way the place beside the executable is still chosen, although nothing
  // is writable, so that creating the folder there fails visibly.
  fs::remove(exe / "logs");
  writeBytes(exe / "logs", "not a folder");
  EXPECT_EQ(logsDirectory(exe, state, writableOnly({})), exe / "logs")
      << "its failure is reported, not hidden";
}

TEST(LogLocation, TheStateFolderFollowsXdgStateHomeWhenAbsolute) {
  const char* saved = std::getenv("XDG_STATE_HOME");
  // Copied at once, because the pointer from getenv() may not survive the setenv() calls below.
  std::string restore = saved ? saved : "";
  ::setenv("HOME", "/home/ana", 1);
  ::setenv("XDG_STATE_HOME", "/var/tmp/state", 1);
  EXPECT_EQ(userStateHome(), fs::path("/var/tmp/state"));
  ::setenv("XDG_STATE_HOME", "relative/state", 1);
  // A relative value is treated like an unset one: the answer falls back to .local/state under
  // HOME.
  EXPECT_EQ(userStateHome(), fs::path("/home/ana/.local/state"));
  ::unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(userStateHome(), fs::path("/home/ana/.local/state"));
  // The variable is unset by now, so there is nothing to undo when it was unset at the start.
  if (saved) ::setenv("XDG_STATE_HOME", restore.c_str(), 1);
}

}  // namespace
}  // namespace korvane
