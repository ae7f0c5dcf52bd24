/*
 * Walks a JSON value to swap its long strings for nulls, recording for each the path to it and the
 * id it was kept under, and reverses this on a message by following those paths. Keeping and
 * taking the texts is left to the callbacks.
 */
#include "bridge/bulk_transfer.h"

#include <utility>

namespace korvane {
namespace {

// Recurses with one shared path, at, pushing a key or index before each member and removing it
// afterwards. With threshold 3, {"a":["x","long"]} becomes {"a":["x",null]} with one reference
// whose at is ["a",1].
void moveOut(Json& value, Json& at, std::size_t threshold, const KeepText& keep, Json& refs) {
  if (value.is_string()) {
    auto& text = value.get_ref<std::string&>();
    if (text.size() <= threshold) return;
    // When keep returns nothing, the string stays in place and no reference is made.
    if (auto id = keep(text)) {
      value = nullptr;
      refs.push_back(Json{{"at", at}, {"id", std::move(*id)}});
    }
  } else if (value.is_object()) {
    for (auto& [key, member] : membersOf(value)) {
      at.push_back(key);
      moveOut(member, at, threshold, keep, refs);
      at.erase(at.end() - 1);
    }
  } else if (value.is_array()) {
    for (std::size_t index = 0; index < value.size(); ++index) {
      at.push_back(index);
      moveOut(value[index], at, threshold, keep, refs);
      at.erase(at.end() - 1);
    }
  }
}

// The place at names inside message, or null when there is no such place.
Json* placeAt(Json& message, const Json& at) {
  // An empty path names the message itself, which matches how a long string at the top level is
  // recorded.
  Json* place = &message;
  for (const Json& step : at) {
    if (step.is_string() && place->is_object()) {
      auto found = place->find(step.get<std::string>());
      if (found == place->end()) return nullptr;
      place = &*found;
    } else if (step.is_number_unsigned() && place->is_array()) {
      auto index = step.get<std::size_t>();
      if (index >= place->size()) return nullptr;
      place = &(*place)[index];
    } else {
      return nullptr;
    }
  }
  return place;
}

}  // namespace

Json moveOutLargeStrings(Json& value, std::size_t threshold, const KeepText& keep) {
  Json refs = Json::array();
  Json at = Json::array();
  moveOut(value, at, threshold, keep, refs);
  return refs;
}

Status putBackStrings(Json& message, const Json& refs, const TakeText& take) {
  if (!refs.is_array()) return Failure{"its bulk references are not a list"};
  for (const Json& ref : refs) {
    if (!ref.is_object() || !ref.contains("at") || !ref.at("at").is_array() ||
        !ref.contains("id") || !ref.at("id").is_string()) {
      return Failure{"a bulk reference is not {at, id}"};
    }
    const Json& at = ref.at("at");
    const Json& id = ref.at("id");
    Json* place = placeAt(message, at);
    // Tested before take, so a bad path does not use up the text. A second reference to the same
    // place fails here, as the place now holds a string.
    if (!place || !place->is_null()) return Failure{"a bulk reference names no empty place"};
    auto text = take(id.get<std::string>());
    // References handled before a failure stay filled in, so a failed message may be partly
    // restored.
    if (!text) return Failure{"its bulk content is gone"};
    *place = std::move(*text);
  }
  return Done{};
}

}  // namespace korvane
