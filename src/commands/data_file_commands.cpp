/*
 * Carries out the file commands by checking the arguments, calling the file helpers and answering
 * with the first failure met. Registration puts them on one work queue, so a read called after a
 * write of the same path finds that write finished.
 */
#include "commands/data_file_commands.h"

#include <filesystem>

#include "files/file_io.h"
#include "files/replace_file.h"
#include "text/utf8.h"

namespace korvane {

Outcome fileExistsCommand(const CommandArguments& args) {
  auto path = args.string("path");
  if (!path) return path.failure();
  return Json(pathExists(*path));
}

Outcome readDataCommand(const CommandArguments& args) {
  auto path = args.string("path");
  if (!path) return path.failure();
  auto bytes = readWholeFile(*path);
  if (!bytes) return bytes.failure();
  // JSON strings hold UTF-8, so a file with other bytes fails here rather than when the answer is
  // serialised.
  if (!isValidUtf8(*bytes)) return Failure{"stream did not contain valid UTF-8"};
  return Json(std::move(*bytes));
}

Outcome writeDataCommand(const CommandArguments& args) {
  auto path = args.string("path");
  if (!path) return path.failure();
  // A view: the content may be a hundred megabytes.
  auto content = args.text("content");
  if (!content) return content.failure();

  // The path a/b/notes.txt has a/b created first; a bare notes.txt has an empty parent and skips
  // this step.
  auto parent = std::filesystem::path(*path).parent_path();
  if (!parent.empty()) {
    if (auto created = createDirectories(parent.string()); !created) return created.failure();
  }
  if (auto written = replaceFileContent(*path, *content); !written) return written.failure();
  return Json(nullptr);
}

void registerDataFileCommands(CommandTable& table, WorkQueue& fileWork) {
  table.addQueued("file_exists", fileExistsCommand, fileWork);
  table.addQueued("read_data", readDataCommand, fileWork);
  table.addQueued("write_data", writeDataCommand, fileWork);
}

}  // namespace korvane
