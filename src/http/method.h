#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// The method as it goes on the request line: upper-cased by Unicode's full case mapping
// ("patch" becomes PATCH, "poſt" becomes POST), then accepted only if it is an HTTP token.
std::optional<std::string> normalizeMethod(std::string_view method);

}  // namespace korvane
