/*
 * Appends lines to a log file named by date. A call checks the date, finds the executable, picks
 * and creates the folder, then opens the file, writes once and closes it, so no descriptor is held
 * between calls. The first step that fails ends the call with its failure as the answer.
 */
#include "commands/log_command.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "base/system_error.h"
#include "commands/log_location.h"
#include "files/file_io.h"

namespace korvane {

Expected<std::string> currentExecutablePath() {
  std::vector<char> buffer(4096);
  ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length < 0) return Failure{"current_exe failed: " + systemErrorText(errno)};
  // readlink writes no terminating NUL, so the returned length must bound the string.
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

// Only digits and dashes get through, so a date can hold neither a slash nor a dot and the file
// name built from it stays inside the logs folder.
bool isLogDateShape(std::string_view date) {
  if (date.size() != 10) return false;
  for (std::size_t index = 0; index < date.size(); ++index) {
    char character = date[index];
    // In 2025-01-31 the dashes stand at indices 4 and 7.
    bool separator = index == 4 || index == 7;
    if (separator ? character != '-' : (character < '0' || character > '9')) return false;
  }
  return true;
}

Outcome appendLog(const std::string& date, const std::string& line,
                  const ExecutablePathLookup& executablePath) {
  // First, so that a bad date never touches the disk nor names a path.
  if (!isLogDateShape(date)) return Failure{"Invalid date format: " + date};

  auto executable = executablePath();
  if (!executable) return executable.failure();
  auto directory = std::filesystem::path(*executable).parent_path();
  if (directory.empty()) return Failure{"Cannot determine exe directory"};

  // Qualified because the new variable already hides the function of the same name in its own
  // initialiser.
  auto logsDirectory = korvane::logsDirectory(directory, userStateHome(), isWritableFolder);
  if (auto created = createDirectories(logsDirectory.string()); !created) {
    return Failure{"Cannot create logs dir: " + created.error()};
  }
  auto file = AppendOnlyFile::open((logsDirectory / (date + ".log")).string());
  if (!file) return Failure{"Cannot open log file: " + file.error()};
  // One write for the line and its line feed, so lines of two processes never interleave.
  if (auto written = file->append(line + "\n"); !written) {
    return Failure{"Write failed: " + written.error()};
  }
  return Json(nullptr);
}

void registerLogCommand(CommandTable& table, ExecutablePathLookup executablePath,
                        WorkQueue& fileWork) {
  // The closure owns the lookup and appendLog calls it for each line, so the folder is chosen anew
  // every time.
  table.addQueued(
      "append_log",
      [executablePath = std::move(executablePath)](const CommandArguments& args) -> Outcome {
        auto date = args.string("date");
        if (!date) return date.failure();
        auto line = args.string("line");
        if (!line) return line.failure();
        return appendLog(*date, *line, executablePath);
      },
      fileWork);
}

}  // namespace korvane
