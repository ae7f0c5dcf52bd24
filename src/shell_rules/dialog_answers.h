#pragma once

#include <string>
#include <vector>

#include "base/expected.h"
#include "base/json.h"

namespace korvane {

// Under --automation, native dialogs cannot be driven, so each dialog takes the first answer
// from a JSON array in the file named by KORVANE_DIALOG_ANSWERS and writes the rest back.
// An answer is a path, a list of paths, or null for a cancelled dialog; an empty or missing
// list answers null.
inline constexpr const char* kDialogAnswersVariable = "KORVANE_DIALOG_ANSWERS";

// Takes the next answer out of the queue text; the remaining queue is written to rest.
Expected<Json> takeDialogAnswer(const std::string& queueText, std::string& rest);

// The files an open dialog's answer names: one path, each path of a list, or none for null
// (cancelled). Anything else in the answer is no path and is left out.
std::vector<std::string> answeredPaths(const Json& answer);

}  // namespace korvane
