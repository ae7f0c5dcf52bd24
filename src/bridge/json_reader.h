#pragma once

#include <optional>
#include <string_view>

#include "base/json.h"

namespace korvane {

// Parses JSON text in time linear in its size, keeping members in order; nothing when the
// text is not JSON. Of several members with one name the last value is kept, in the first
// one's place, as nlohmann's own parser does; unlike it, an object of n members does not cost
// n² (100,000 request headers took 26 s).
std::optional<Json> readJson(std::string_view text);

}  // namespace korvane
