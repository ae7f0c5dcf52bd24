#pragma once

#include <string>
#include <string_view>

#include "base/expected.h"

namespace korvane {

// Whether a path may be handed to the file system at all. The system reads a path up to its
// first NUL byte, so a path holding one would silently name a different, shorter path: every
// file operation refuses it instead.
Status checkPath(std::string_view path);

// Data files are ordinary files. A FIFO, device or socket could block for ever (a FIFO with
// no writer) or never end (/dev/zero), and replacing one would swap a device node for a file.
Failure notRegularFile();

// Done when the path names a regular file, a directory (the system's own error text follows
// when it is used as a file) or nothing yet; notRegularFile() for anything else.
Status checkRegularOrMissing(const std::string& path);

}  // namespace korvane
