#pragma once

#include <string>

#include "base/expected.h"

namespace korvane {

// Owns an open file descriptor; closes it on every path out of a function.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor& operator=(FileDescriptor&&) = delete;
  ~FileDescriptor();

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now so that a failing close can be reported.
  int close();

 private:
  int fd_;
};

// "<description> (os error N)" for errnum.
Failure systemFailure(int errnum);

// Writes every byte, retrying short writes; fails with the system's text.
Status writeAll(int fd, std::string_view bytes);

}  // namespace korvane
