#pragma once

#include <string>

#include "bridge/expected.h"

namespace korvane {

// Failures carry the system error text: "<description> (os error N)". A path holding a NUL
// character names no file: it does not exist and every other operation fails (path_rule.h).

// True when the path's metadata can be read, following symbolic links.
bool pathExists(const std::string& path);

// The whole file as bytes; no decoding.
Expected<std::string> readWholeFile(const std::string& path);

// Creates the directory and every missing one above it.
Status createDirectories(const std::string& path);

// Replaces the file's content so that readers see the old or the new bytes, never a part:
// the bytes go to a temporary file beside the target, reach the disk, then take its place.
// The target keeps its permissions; a symbolic link keeps pointing where it did, and the
// file it points to is the one replaced.
Status replaceFileContent(const std::string& path, const std::string& content);

// A file opened for appending: created when missing, never truncated, every write landing
// at the end of the file even when other processes append to it too.
class AppendOnlyFile {
 public:
  static Expected<AppendOnlyFile> open(const std::string& path);
  AppendOnlyFile(AppendOnlyFile&& other) noexcept;
  AppendOnlyFile(const AppendOnlyFile&) = delete;
  AppendOnlyFile& operator=(const AppendOnlyFile&) = delete;
  AppendOnlyFile& operator=(AppendOnlyFile&&) = delete;
  ~AppendOnlyFile();

  Status append(const std::string& bytes);

 private:
  explicit AppendOnlyFile(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace korvane
