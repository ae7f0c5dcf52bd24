/*
 * Exercises appendLog() against real temporary folders: the bytes it writes, the dates it accepts
 * and the message for each step that can fail. Each test passes a lookup that stands for the
 * location of the executable, from which the logs folder is derived, so the real binary's folder
 * is not used. Failures come from real file system conditions such as a FIFO, /dev/full and a file
 * size limit, so the expected texts carry the system's own error numbers.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "commands/log_command.h"
#include "file_size_limit.h"
#include "temp_dir.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using testing::FileSizeLimit;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

// The lambda owns the path string, so it stays usable after directory is gone. The tests create no
// file of that name; just its parent folder matters.
ExecutablePathLookup executableIn(const fs::path& directory) {
  return [path = (directory / "korvane").string()] { return Expected<std::string>(path); };
}

TEST(AppendLog, AppendsEachLineWithALineFeedAndCreatesTheFolder) {
  TempDir dir;
  auto lookup = executableIn(dir.path());
  ASSERT_TRUE(appendLog("2025-01-31", "{}", lookup));
  ASSERT_TRUE(appendLog("2025-01-31", "{\"second\":true}", lookup));
  ASSERT_TRUE(appendLog("2025-01-31", "", lookup));
  ASSERT_TRUE(appendLog("2025-01-31", "two\nlines", lookup));
  // The empty line adds a bare line feed, and the line feed inside the fourth text is kept as it
  // is, so that call adds two lines.
  EXPECT_EQ(readBytes(dir.path() / "logs/2025-01-31.log"), "{}\n{\"second\":true}\n\ntwo\nlines\n");
}

TEST(AppendLog, NeverChangesEarlierContent) {
  TempDir dir;
  fs::create_directory(dir.path() / "logs");
  // The CRLF ending shows that old bytes are not normalised when a line is added.
  writeBytes(dir.path() / "logs/2025-02-01.log", "earlier\r\n");
  ASSERT_TRUE(appendLog("2025-02-01", "later", executableIn(dir.path())));
  EXPECT_EQ(readBytes(dir.path() / "logs/2025-02-01.log"), "earlier\r\nlater\n");
}

TEST(AppendLog, OnlyTheDateShapeCounts) {
  // Four digits, two and two with ASCII hyphens, and nothing before or after; the calendar is not
  // consulted, so month 13 passes. The literal with the foreign hyphen is split in two because a
  // hex escape would otherwise swallow the digits 01 after it.
  const std::pair<std::string, bool> cases[] = {
      {"2025-01-31", true},
      {"2025-13-99", true},
      {"0000-00-00", true},
      {"2025-1-31", false},
      {"2025/01/31", false},
      {"2025-01-31 ", false},
      {"", false},
      {"2025-01-3a", false},
      {"２025-01-31", false},        // full-width digit
      {"2025\xE2\x80\x90" "01-31", false},  // a non-ASCII hyphen
      {"../../etc/x", false},
      {"2025-01-31\n", false},
  };
  for (const auto& [date, valid] : cases) EXPECT_EQ(isLogDateShape(date), valid) << date;
}

TEST(AppendLog, BadDatesFailBeforeTouchingTheDisk) {
  TempDir dir;
  for (std::string date : {"2025-1-31", "2025/01/31", "２025-01-31"}) {
    Outcome outcome = appendLog(date, "{}", executableIn(dir.path()));
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), "Invalid date format: " + date);
  }
  // The missing folder proves that the date is checked before the logs folder is created.
  EXPECT_FALSE(fs::exists(dir.path() / "logs"));
}

TEST(AppendLog, AcceptsAnyDateOfTheRightShape) {
  TempDir dir;
  ASSERT_TRUE(appendLog("2025-13-99", "x", executableIn(dir.path())));
  EXPECT_EQ(readBytes(dir.path() / "logs/2025-13-99.log"), "x\n");
}

TEST(AppendLog, ReportsEachStepThatFails) {
  TempDir dir;
  // A file where the logs folder should be stands in for a folder the user may not write
  // to: the tests run as root, for whom permissions do not stop a mkdir.
  TempDir blocked;
  writeBytes(blocked.path() / "logs", "not a folder");
  TempDir logFileIsFolder;
  // A folder under the log file's own name lets the logs step pass and makes the open fail.
  fs::create_directories(logFileIsFolder.path() / "logs/2025-01-01.log");
  TempDir logFileIsFifo;  // with no reader: opening it to write would wait for one
  fs::create_directory(logFileIsFifo.path() / "logs");
  // A non-blocking open for writing on a FIFO without a reader fails at once with error 6, the
  // result expected below.
  ASSERT_EQ(::mkfifo((logFileIsFifo.path() / "logs/2025-01-01.log").c_str(), 0600), 0);

  struct Case {
    ExecutablePathLookup lookup;
    std::string message;
  };
  // Ordered by how far the call gets: the lookup itself, a path with no parent folder, creating
  // the folder, opening the file. The last case gives its length of 8 explicitly, since a plain
  // literal would end at the NUL and leave the ordinary name "cut".
  const Case cases[] = {
      {[] { return Expected<std::string>(Failure{"current_exe failed: gone (os error 2)"}); },
       "current_exe failed: gone (os error 2)"},
      {[] { return Expected<std::string>(std::string("korvane")); },
       "Cannot determine exe directory"},
      {executableIn(blocked.path()), "Cannot create logs dir: Not a directory (os error 20)"},
      {executableIn(logFileIsFolder.path()), "Cannot open log file: Is a directory (os error 21)"},
      {executableIn(logFileIsFifo.path()),
       "Cannot open log file: No such device or address (os error 6)"},
      {executableIn(dir / std::string("cut\0here", 8)),
       "Cannot create logs dir: invalid path: it contains a NUL character"},
  };
  for (const auto& testCase : cases) {
    Outcome outcome = appendLog("2025-01-01", "{}", testCase.lookup);
    ASSERT_FALSE(outcome) << testCase.message;
    EXPECT_TRUE(outcome.error().starts_with(testCase.message)) << outcome.error();
  }
  EXPECT_EQ(readBytes(blocked.path() / "logs"), "not a folder");
}

// An installed binary's folder cannot be written: the line goes to the user's state folder.
TEST(AppendLog, FromAFolderThatCannotBeWrittenGoesToTheStateFolder) {
  TempDir state;
  const char* saved = std::getenv("XDG_STATE_HOME");
  std::string restore = saved ? saved : "";
  ::setenv("XDG_STATE_HOME", state.path().c_str(), 1);
  // /proc/self refuses new entries even to root, so it serves as an unwritable folder whatever
  // user runs the tests.
  Outcome outcome = appendLog("2025-03-04", "{\"a\":1}", executableIn("/proc/self"));
  // Put back before the assertion, because a failed ASSERT returns from the test and would leave
  // the variable changed for later ones.
  if (saved) ::setenv("XDG_STATE_HOME", restore.c_str(), 1);
  else ::unsetenv("XDG_STATE_HOME");
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(readBytes(state.path() / "korvane/logs/2025-03-04.log"), "{\"a\":1}\n");
}

TEST(AppendLog, WriteFailuresKeepTheirOwnPrefix) {
  TempDir dir;
  fs::create_directory(dir.path() / "logs");
  // /dev/full opens normally and fails on each write with error 28, which separates a write
  // failure from an open failure.
  fs::create_symlink("/dev/full", dir.path() / "logs/2025-01-01.log");
  Outcome outcome = appendLog("2025-01-01", "{}", executableIn(dir.path()));
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), "Write failed: No space left on device (os error 28)");
}

TEST(AppendLog, AWriteCutShortLeavesOnlyWholeLines) {
  TempDir dir;
  fs::create_directory(dir.path() / "logs");
  const fs::path log = dir.path() / "logs/2025-01-01.log";
  writeBytes(log, "{\"earlier\":1}\n");
  // The lambda confines the limit to this one append; the second append below has to run without
  // it.
  Outcome outcome = [&] {
    // Room for a few bytes of the line, not for all of it.
    FileSizeLimit limit(fs::file_size(log) + 5);
    return appendLog("2025-01-01", "{\"later\":\"a long line\"}", executableIn(dir.path()));
  }();
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), "Write failed: File too large (os error 27)");
  // The partial line must be gone, or the next append would continue it and spoil both records.
  EXPECT_EQ(readBytes(log), "{\"earlier\":1}\n");
  ASSERT_TRUE(appendLog("2025-01-01", "{}", executableIn(dir.path())));
  EXPECT_EQ(readBytes(log), "{\"earlier\":1}\n{}\n");
}

TEST(CurrentExecutablePath, NamesThisProcess) {
  auto path = currentExecutablePath();
  ASSERT_TRUE(path) << path.error();
  // Tied to the name of the test binary: renaming it means changing this string.
  EXPECT_EQ(fs::path(*path).filename(), "korvane_host_tests");
}

}  // namespace
}  // namespace korvane
