#pragma once

#include <string>
#include <string_view>

#include "base/expected.h"

namespace korvane {

// Replaces the file's content so that readers see the old or the new bytes, never a part:
// the bytes go to a temporary file beside the target, reach the disk, then take its place.
// The target keeps its permissions, and its owner and group where this process may set
// them; a symbolic link keeps pointing where it did, and the file it points to is the one
// replaced. Temporaries left by an earlier write that was killed are removed first.
//
// A file with several hard links is the exception: taking its place would split it from
// its other names, so it is written in place instead. The space is reserved before the
// first byte changes, so a full disk or a size limit fails with the old content intact; a
// crash during the write itself can leave it part-written.
//
// Special files (FIFO, device, socket) are refused: "not a regular file".
Status replaceFileContent(const std::string& path, std::string_view content);

}  // namespace korvane
