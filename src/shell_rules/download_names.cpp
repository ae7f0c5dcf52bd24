/*
 * Reduces a suggested name to a bare file name, then numbers it until the caller's check finds the
 * path free.
 */
#include "shell_rules/download_names.h"

namespace korvane {

std::string safeDownloadName(std::string_view suggested) {
  auto slash = suggested.find_last_of('/');
  std::string name(slash == std::string_view::npos ? suggested : suggested.substr(slash + 1));
  if (name.empty() || name == "." || name == "..") return "download";
  return name;
}

std::string uniqueDownloadPath(const std::string& directory, const std::string& name,
                               const std::function<bool(const std::string&)>& exists) {
  std::string base = name, extension;
  // A leading dot marks a hidden name, not an extension.
  auto dot = name.find_last_of('.');
  // Only the last dot splits: "a.tar.gz" is retried as "a.tar (1).gz", while ".env", with its dot
  // at 0, becomes ".env (1)".
  if (dot != std::string::npos && dot > 0) {
    base = name.substr(0, dot);
    extension = name.substr(dot);
  }
  std::string candidate = directory + "/" + name;
  for (int suffix = 1; exists(candidate); ++suffix) {
    candidate = directory + "/" + base + " (" + std::to_string(suffix) + ")" + extension;
  }
  return candidate;
}

}  // namespace korvane
