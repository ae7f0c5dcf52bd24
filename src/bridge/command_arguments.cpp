/*
 * Looks up one command's arguments by key and words each failure so that it names both the command
 * and the key. Lookups go through member, whose null becomes the missing-key failure, and string
 * builds on text, which also checks the type. The object is either borrowed or shared, but object_
 * refers to it in both cases, so the readers need not know which.
 */
#include "bridge/command_arguments.h"

#include <cmath>
#include <sstream>
#include <utility>

namespace korvane {
namespace {

std::string formatFloat(double number) {
  // A whole number below 1e16 keeps one decimal, so 5.0 reads "5.0" and cannot be taken for an
  // integer. The rest, infinities and NaN included, print with up to 17 significant digits, so 0.1
  // reads "0.10000000000000001".
  if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e16) {
    std::ostringstream text;
    text.precision(1);
    text << std::fixed << number;
    return text.str();
  }
  std::ostringstream text;
  text.precision(17);
  text << number;
  return text.str();
}

std::string describeValue(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Json::value_t::number_float:
      return "floating point `" + formatFloat(value.get<double>()) + "`";
    case Json::value_t::string:
      return "string " + value.dump();
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

}  // namespace

std::string describeTypeMismatch(const Json& actual, std::string_view expected) {
  return "invalid type: " + describeValue(actual) + ", expected " + std::string(expected);
}

CommandArguments::CommandArguments(std::string_view command, const Json& object)
    : command_(command), object_(object) {}

// object must not be null, since it is dereferenced here. owner_ has to stay declared before
// object_: members are initialised in that order, and object_ binds to what owner_ holds.
CommandArguments::CommandArguments(std::string_view command, std::shared_ptr<const Json> object)
    : command_(command), owner_(std::move(object)), object_(*owner_) {}

std::shared_ptr<const Json> CommandArguments::shared() const {
  return owner_ ? owner_ : std::make_shared<const Json>(object_);
}

Failure CommandArguments::invalid(std::string_view key, std::string_view detail) const {
  return Failure{"invalid args `" + std::string(key) + "` for command `" + command_ +
                 "`: " + std::string(detail)};
}

// Arguments that are not an object, such as null or a list, have no members, so each key counts as
// missing. The pointer leads into the object and lasts no longer than it.
const Json* CommandArguments::member(std::string_view key) const {
  if (!object_.is_object()) return nullptr;
  auto found = object_.find(key);
  return found != object_.end() ? &*found : nullptr;
}

Failure CommandArguments::missing(std::string_view key) const {
  return invalid(key, "command " + command_ + " missing required key " + std::string(key));
}

Expected<Json> CommandArguments::value(std::string_view key) const {
  const Json* found = member(key);
  if (!found) return missing(key);
  return *found;
}

Expected<std::string_view> CommandArguments::text(std::string_view key) const {
  const Json* found = member(key);
  if (!found) return missing(key);
  if (!found->is_string()) return invalid(key, describeTypeMismatch(*found, "a string"));
  return std::string_view(found->get_ref<const std::string&>());
}

Expected<std::string> CommandArguments::string(std::string_view key) const {
  auto found = text(key);
  if (!found) return found.failure();
  return std::string(*found);
}

}  // namespace korvane
