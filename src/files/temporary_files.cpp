#include "files/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace korvane {
namespace {

constexpr std::string_view kRandomPart = "XXXXXX";

// FNV-1a: a stable, well-spread digest of the target's name; not a security measure.
std::uint32_t nameDigest(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char byte : name) hash = (hash ^ byte) * 16777619u;
  return hash;
}

// ".korvane-1a2b3c4d-": every temporary of one target starts with it.
std::string prefixFor(std::string_view targetName) {
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(nameDigest(targetName)));
  return std::string(".korvane-") + digits + "-";
}

bool isTemporaryOf(std::string_view entry, const std::string& prefix) {
  return entry.size() == prefix.size() + kRandomPart.size() && entry.starts_with(prefix);
}

struct DirectoryClose {
  void operator()(DIR* directory) const { ::closedir(directory); }
};

// Unlinks the entry if it is a regular file no live writer holds locked.
void removeIfAbandoned(int directoryFd, const char* name) {
  FileDescriptor file(::openat(directoryFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.valid()) return;
  struct stat metadata {};
  if (::fstat(file.get(), &metadata) != 0 || !S_ISREG(metadata.st_mode)) return;
  if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) return;
  ::unlinkat(directoryFd, name, 0);
}

}  // namespace

Expected<TemporaryFile> createTemporaryFor(const std::string& directory,
                                           std::string_view targetName) {
  std::string path = directory + "/" + prefixFor(targetName) + std::string(kRandomPart);
  FileDescriptor file(::mkostemp(path.data(), O_CLOEXEC));
  if (!file.valid()) return systemFailure(errno);
  // Where the file system keeps no locks the write goes on unlocked: there no sweep can
  // lock, so none removes anything either.
  [[maybe_unused]] int locked = ::flock(file.get(), LOCK_EX);
  return TemporaryFile{std::move(file), std::move(path)};
}

void removeStaleTemporariesOf(const std::string& directory, std::string_view targetName) {
  std::unique_ptr<DIR, DirectoryClose> listing(::opendir(directory.c_str()));
  if (!listing) return;
  const std::string prefix = prefixFor(targetName);
  // Earlier versions named the temporary after the whole target name, and took no lock.
  const std::string earlierPrefix = "." + std::string(targetName) + ".korvane-";
  while (const dirent* entry = ::readdir(listing.get())) {
    if (isTemporaryOf(entry->d_name, prefix) || isTemporaryOf(entry->d_name, earlierPrefix)) {
      removeIfAbandoned(::dirfd(listing.get()), entry->d_name);
    }
  }
}

}  // namespace korvane
