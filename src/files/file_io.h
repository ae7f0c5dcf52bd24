#pragma once

#include <string>

#include "base/expected.h"

namespace korvane {

// Failures carry the system error text: "<description> (os error N)". A path holding a NUL
// character names no file: it does not exist and every other operation fails (path_rule.h).

// True when the path's metadata can be read, following symbolic links.
bool pathExists(const std::string& path);

// The whole file as bytes; no decoding.
Expected<std::string> readWholeFile(const std::string& path);

// Creates the directory and every missing one above it.
Status createDirectories(const std::string& path);

// A file opened for appending: created when missing, every write landing at the end of the
// file even when other processes append to it too; only a write of its own that failed
// part-way is cut off again.
class AppendOnlyFile {
 public:
  static Expected<AppendOnlyFile> open(const std::string& path);
  AppendOnlyFile(AppendOnlyFile&& other) noexcept;
  AppendOnlyFile(const AppendOnlyFile&) = delete;
  AppendOnlyFile& operator=(const AppendOnlyFile&) = delete;
  AppendOnlyFile& operator=(AppendOnlyFile&&) = delete;
  ~AppendOnlyFile();

  // All of the bytes or, when the write fails part-way, none of them.
  Status append(const std::string& bytes);

 private:
  explicit AppendOnlyFile(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace korvane
