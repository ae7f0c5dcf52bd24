#include "files/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "files/file_descriptor.h"
#include "files/path_rule.h"
#include "files/temporary_files.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxSymlinkHops = 40;

// The file a path finally names once symbolic links are followed. A link to a missing
// file resolves to that missing file, so the write creates it where the link points.
Expected<std::string> resolveSymlinks(std::string path) {
  for (int hop = 0; hop < kMaxSymlinkHops; ++hop) {
    std::error_code error;
    auto status = fs::symlink_status(path, error);
    if (error || !fs::is_symlink(status)) return path;
    auto target = fs::read_symlink(path, error);
    if (error) return systemFailure(error.value());
    path =
        target.is_absolute() ? target.string() : (fs::path(path).parent_path() / target).string();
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

// Gives the new file the old one's owner and group, or at least its group: only a
// privileged process may give a file away, and a member of the group may keep it.
void keepOwnership(int fd, const struct stat& existing) {
  if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
    [[maybe_unused]] int ignored = ::fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
  }
}

Status writeTemporaryThenRename(const std::string& target, std::string_view content,
                                const struct stat* existing) {
  fs::path targetPath(target);
  std::string directory =
      targetPath.has_parent_path() ? targetPath.parent_path().string() : std::string(".");
  std::string name = targetPath.filename().string();
  removeStaleTemporariesOf(directory, name);

  auto temporary = createTemporaryFor(directory, name);
  if (!temporary) return temporary.failure();
  int fd = temporary->file.get();
  auto fail = [&](Failure failure) {
    ::unlink(temporary->path.c_str());
    return Status(std::move(failure));
  };
  if (existing) keepOwnership(fd, *existing);
  // After fchown, which clears set-user-ID bits.
  mode_t mode = existing ? (existing->st_mode & 07777) : defaultFileMode();
  if (::fchmod(fd, mode) != 0) return fail(systemFailure(errno));
  if (auto written = writeAll(fd, content); !written) return fail(written.failure());
  if (::fsync(fd) != 0) return fail(systemFailure(errno));
  // Renamed while still open and locked, so no other write takes it for abandoned; the
  // bytes reached the disk with fsync, so closing can no longer lose them.
  if (::rename(temporary->path.c_str(), target.c_str()) != 0) return fail(systemFailure(errno));

  // Make the rename itself durable; the content is already safe if this fails.
  FileDescriptor directoryHandle(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directoryHandle.valid()) ::fsync(directoryHandle.get());
  return Done{};
}

// For a file with several names: the same inode gets the new bytes.
Status writeInPlace(const std::string& target, std::string_view content) {
  FileDescriptor file(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  if (!file.valid()) return systemFailure(errno);
  auto size = static_cast<off_t>(content.size());
  // Reserving first turns a full disk or a size limit into a failure before any byte changes.
  if (size > 0) {
    if (int error = ::posix_fallocate(file.get(), 0, size); error != 0) return systemFailure(error);
  }
  if (auto written = writeAll(file.get(), content); !written) return written;
  if (::ftruncate(file.get(), size) != 0) return systemFailure(errno);
  if (::fsync(file.get()) != 0) return systemFailure(errno);
  if (file.close() != 0) return systemFailure(errno);
  return Done{};
}

}  // namespace

Status replaceFileContent(const std::string& path, std::string_view content) {
  if (auto valid = checkPath(path); !valid) return valid;
  auto target = resolveSymlinks(path);
  if (!target) return target.failure();
  if (auto regular = checkRegularOrMissing(*target); !regular) return regular;

  struct stat existing {};
  bool exists = ::stat(target->c_str(), &existing) == 0;
  if (exists && S_ISREG(existing.st_mode) && existing.st_nlink > 1) {
    return writeInPlace(*target, content);
  }
  return writeTemporaryThenRename(*target, content, exists ? &existing : nullptr);
}

}  // namespace korvane
