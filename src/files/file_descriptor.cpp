/*
 * Closes descriptors and writes whole buffers, reporting failures as the system's text.
 */
#include "files/file_descriptor.h"

#include <unistd.h>

#include <cerrno>

#include "base/system_error.h"

namespace korvane {

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

int FileDescriptor::close() {
  int result = ::close(fd_);
  // Cleared even when the close failed, so the destructor cannot close a number that may since
  // belong to another file.
  fd_ = -1;
  return result;
}

Failure systemFailure(int errnum) { return Failure{systemErrorText(errnum)}; }

Status writeAll(int fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    // If 4 of 10 bytes are taken, the next call offers the remaining 6 from offset 4.
    ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (count < 0) {
      // Interrupted before writing anything, so the same range is tried again.
      if (errno == EINTR) continue;
      return systemFailure(errno);
    }
    written += static_cast<std::size_t>(count);
  }
  return Done{};
}

}  // namespace korvane
