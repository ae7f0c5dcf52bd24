#pragma once

#include <string>
#include <string_view>

#include "base/expected.h"
#include "files/file_descriptor.h"

namespace korvane {

// The hidden file a write goes to before it takes the target's place. Its name is short and
// of fixed length whatever the target's (".korvane-<8 hex digits of the target's name>-XXXXXX",
// 24 bytes), so any name the file system allows can be written, and the digits tie it to
// its target without repeating the name.
struct TemporaryFile {
  FileDescriptor file;
  std::string path;
};

// Creates the temporary for target in directory and holds an exclusive lock on it until the
// descriptor is closed, so that a writer still at work is told apart from one that died.
// (On a file system without locks it stays unlocked, and no sweep removes it.)
Expected<TemporaryFile> createTemporaryFor(const std::string& directory,
                                           std::string_view targetName);

// Removes the temporaries of target left in directory by writers that died (killed during a
// write): those nobody holds locked, named as now or as earlier versions named them
// (".<target name>.korvane-XXXXXX"). Failures are ignored; this only tidies up.
void removeStaleTemporariesOf(const std::string& directory, std::string_view targetName);

}  // namespace korvane
