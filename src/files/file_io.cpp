#include "files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "files/file_descriptor.h"
#include "files/path_rule.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

}  // namespace

bool pathExists(const std::string& path) {
  if (!checkPath(path)) return false;
  struct stat metadata {};
  return ::stat(path.c_str(), &metadata) == 0;
}

Expected<std::string> readWholeFile(const std::string& path) {
  if (auto valid = checkPath(path); !valid) return valid.failure();
  if (auto regular = checkRegularOrMissing(path); !regular) return regular.failure();
  // Non-blocking, so that a FIFO put in place after the check cannot hold the open.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!file.valid()) return systemFailure(errno);
  struct stat metadata {};
  if (::fstat(file.get(), &metadata) != 0) return systemFailure(errno);
  if (S_ISDIR(metadata.st_mode)) return systemFailure(EISDIR);
  if (!S_ISREG(metadata.st_mode)) return notRegularFile();
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    ssize_t count = ::read(file.get(), buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      return systemFailure(errno);
    }
    if (count == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
}

Status createDirectories(const std::string& path) {
  if (auto valid = checkPath(path); !valid) return valid;
  std::error_code error;
  fs::create_directories(path, error);
  if (error) return systemFailure(error.value());
  return Done{};
}

Expected<AppendOnlyFile> AppendOnlyFile::open(const std::string& path) {
  if (auto valid = checkPath(path); !valid) return valid.failure();
  // Non-blocking: a FIFO with no reader in the file's place would otherwise hold the open,
  // and with it every file command queued behind this one, for ever.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return systemFailure(errno);
  return AppendOnlyFile(fd);
}

AppendOnlyFile::AppendOnlyFile(AppendOnlyFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

AppendOnlyFile::~AppendOnlyFile() {
  if (fd_ >= 0) ::close(fd_);
}

Status AppendOnlyFile::append(const std::string& bytes) {
  struct stat before {};
  if (::fstat(fd_, &before) != 0) return systemFailure(errno);
  auto written = writeAll(fd_, bytes);
  // A write cut short (a full disk) would leave part of a line that the next one is glued
  // to; cutting the file back keeps it whole lines. A line another process appended in the
  // meantime would be cut too, a risk only when the disk is already full.
  if (!written) {
    [[maybe_unused]] int ignored = ::ftruncate(fd_, before.st_size);
  }
  return written;
}

}  // namespace korvane
