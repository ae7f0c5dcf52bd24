#include "files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "commands/system_error.h"
#include "files/path_rule.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxSymlinkHops = 40;

Failure systemFailure(int errnum) { return Failure{systemErrorText(errnum)}; }

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now so that a failing close can be reported.
  int close() {
    int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

Status writeAll(int fd, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (count < 0) {
      if (errno == EINTR) continue;
      return systemFailure(errno);
    }
    written += static_cast<std::size_t>(count);
  }
  return Done{};
}

// The file a path finally names once symbolic links are followed. A link to a missing
// file resolves to that missing file, so the write creates it where the link points.
Expected<std::string> resolveSymlinks(std::string path) {
  for (int hop = 0; hop < kMaxSymlinkHops; ++hop) {
    std::error_code error;
    auto status = fs::symlink_status(path, error);
    if (error || !fs::is_symlink(status)) return path;
    auto target = fs::read_symlink(path, error);
    if (error) return systemFailure(error.value());
    path = target.is_absolute() ? target.string() : (fs::path(path).parent_path() / target).string();
  }
  return systemFailure(ELOOP);
}

// Permission bits that a newly created file would get, read without changing the umask.
mode_t defaultFileMode() {
  std::ifstream status("/proc/self/status");
  std::string field;
  while (status >> field) {
    if (field == "Umask:") {
      std::string octal;
      status >> octal;
      return 0666 & ~static_cast<mode_t>(std::stoul(octal, nullptr, 8));
    }
  }
  return 0644;
}

Status writeTemporaryThenRename(const std::string& target, const std::string& content) {
  fs::path targetPath(target);
  fs::path directory = targetPath.has_parent_path() ? targetPath.parent_path() : fs::path(".");
  std::string temporary =
      (directory / ("." + targetPath.filename().string() + ".korvane-XXXXXX")).string();

  struct stat existing {};
  bool exists = ::stat(target.c_str(), &existing) == 0;
  mode_t mode = exists ? (existing.st_mode & 07777) : defaultFileMode();

  FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!file.valid()) return systemFailure(errno);

  auto fail = [&](int errnum) {
    ::unlink(temporary.c_str());
    return Status(systemFailure(errnum));
  };
  if (::fchmod(file.get(), mode) != 0) return fail(errno);
  if (auto written = writeAll(file.get(), content); !written) {
    ::unlink(temporary.c_str());
    return written;
  }
  if (::fsync(file.get()) != 0) return fail(errno);
  if (file.close() != 0) return fail(errno);
  if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);

  // Make the rename itself durable; the content is already safe if this fails.
  FileDescriptor directoryHandle(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directoryHandle.valid()) ::fsync(directoryHandle.get());
  return Done{};
}

}  // namespace

bool pathExists(const std::string& path) {
  if (!checkPath(path)) return false;
  struct stat metadata {};
  return ::stat(path.c_str(), &metadata) == 0;
}

Expected<std::string> readWholeFile(const std::string& path) {
  if (auto valid = checkPath(path); !valid) return valid.failure();
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return systemFailure(errno);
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

Status replaceFileContent(const std::string& path, const std::string& content) {
  if (auto valid = checkPath(path); !valid) return valid;
  auto target = resolveSymlinks(path);
  if (!target) return target.failure();
  return writeTemporaryThenRename(*target, content);
}

Expected<AppendOnlyFile> AppendOnlyFile::open(const std::string& path) {
  if (auto valid = checkPath(path); !valid) return valid.failure();
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return systemFailure(errno);
  return AppendOnlyFile(fd);
}

AppendOnlyFile::AppendOnlyFile(AppendOnlyFile&& other) noexcept : fd_(other.fd_) {
  other.fd_ = -1;
}

AppendOnlyFile::~AppendOnlyFile() {
  if (fd_ >= 0) ::close(fd_);
}

Status AppendOnlyFile::append(const std::string& bytes) { return writeAll(fd_, bytes); }

}  // namespace korvane
