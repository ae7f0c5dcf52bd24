#pragma once

#include <nlohmann/json.hpp>

namespace korvane {

// Member order is kept so that results reach the page in the order they were built.
using Json = nlohmann::ordered_json;

// An object's members as the vector they are kept in. Adding a member through the object
// searches every existing key first, which makes building an object of n members cost n²;
// code that knows a key is new, or keeps its own index of keys, appends here instead.
inline Json::object_t::Container& membersOf(Json& object) {
  return object.get_ref<Json::object_t&>();
}

}  // namespace korvane
