#include "bridge/json_reader.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korvane {
namespace {

// nlohmann's SAX events turned into a Json tree. Each open object keeps an index of its
// keys, so that a repeated key is found without a search through all the others.
class LinearTreeBuilder {
 public:
  explicit LinearTreeBuilder(Json& root) : root_(root) {}

  bool null() { return place(Json(nullptr)); }
  bool boolean(bool value) { return place(Json(value)); }
  bool number_integer(Json::number_integer_t value) { return place(Json(value)); }
  bool number_unsigned(Json::number_unsigned_t value) { return place(Json(value)); }
  bool number_float(Json::number_float_t value, const Json::string_t&) {
    return place(Json(value));
  }
  bool string(Json::string_t& value) { return place(Json(std::move(value))); }
  bool binary(Json::binary_t& value) { return place(Json::binary(std::move(value))); }
  bool key(Json::string_t& name) {
    key_ = std::move(name);
    return true;
  }
  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

 private:
  struct OpenValue {
    Json* value;
    std::unordered_map<std::string, std::size_t> keys;  // member name → position
  };

  // Where the next value goes: the root, the end of the open array, or the open object's
  // member named by the last key. Values placed in an open container never move while it
  // is open, since only its own last element can be open below it.
  Json* slotFor(Json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    OpenValue& parent = open_.back();
    if (parent.value->is_array()) {
      parent.value->push_back(std::move(value));
      return &parent.value->back();
    }
    auto& members = membersOf(*parent.value);
    auto [found, added] = parent.keys.try_emplace(key_, members.size());
    if (!added) {
      members[found->second].second = std::move(value);
      return &members[found->second].second;
    }
    members.emplace_back(std::move(key_), std::move(value));
    return &members.back().second;
  }

  bool place(Json value) {
    slotFor(std::move(value));
    return true;
  }
  bool open(Json container) {
    open_.push_back({slotFor(std::move(container)), {}});
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  Json& root_;
  std::vector<OpenValue> open_;
  std::string key_;
};

}  // namespace

std::optional<Json> readJson(std::string_view text) {
  Json root;
  LinearTreeBuilder builder(root);
  if (!Json::sax_parse(text, &builder, nlohmann::detail::input_format_t::json, true)) {
    return std::nullopt;
  }
  return root;
}

}  // namespace korvane
