#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "base/expected.h"
#include "base/json.h"

namespace korvane {

// Strings longer than this travel beside a message rather than inside it. The message reply
// carries about 7 MB/s and a fetch from the app's scheme costs a few milliseconds, so from
// here on the side road is the faster one (bench/ui-bulk.mjs).
inline constexpr std::size_t kBulkThreshold = 256 * 1024;

// Keeps a text, moving it out of the string given, and answers the id it is kept under; or
// answers nothing and leaves the string as it was when it cannot be kept.
using KeepText = std::function<std::optional<std::string>(std::string&)>;
// The text kept under an id, taken out of keeping; nothing when there is none.
using TakeText = std::function<std::optional<std::string>(const std::string&)>;

// Moves each string of value longer than threshold into keep, leaving null in its place, and
// returns where they were: [{"at": [key or index, ...], "id": "..."}], empty when none was.
// A string keep refuses stays where it is.
Json moveOutLargeStrings(Json& value, std::size_t threshold, const KeepText& keep);

// Puts back into message the texts that refs name, each taken through take, at the places
// moveOutLargeStrings would have left them: each must hold null. Fails with a reason when a
// reference is not of that shape or its text is not there.
Status putBackStrings(Json& message, const Json& refs, const TakeText& take);

}  // namespace korvane
