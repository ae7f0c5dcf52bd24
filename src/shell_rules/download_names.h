#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace korvane {

// The page suggests a name; only its last path component is kept, so a download can never
// land outside the download folder. Nothing usable left gives "download".
std::string safeDownloadName(std::string_view suggested);

// The first of "name.ext", "name (1).ext", "name (2).ext", ... in directory that does not
// exist yet, so a download never replaces an earlier file.
std::string uniqueDownloadPath(const std::string& directory, const std::string& name,
                               const std::function<bool(const std::string&)>& exists);

}  // namespace korvane
