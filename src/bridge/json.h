#pragma once

#include <nlohmann/json.hpp>

namespace korvane {

// Member order is kept so that results reach the page in the order they were built.
using Json = nlohmann::ordered_json;

}  // namespace korvane
