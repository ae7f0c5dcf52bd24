#include "bridge/command_arguments.h"

#include <cmath>
#include <sstream>

namespace korvane {
namespace {

std::string formatFloat(double number) {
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

Failure CommandArguments::invalid(std::string_view key, std::string_view detail) const {
  return Failure{"invalid args `" + std::string(key) + "` for command `" + command_ +
                 "`: " + std::string(detail)};
}

Expected<Json> CommandArguments::value(std::string_view key) const {
  if (object_.is_object()) {
    auto found = object_.find(key);
    if (found != object_.end()) return *found;
  }
  return invalid(key, "command " + command_ + " missing required key " + std::string(key));
}

Expected<std::string> CommandArguments::string(std::string_view key) const {
  auto found = value(key);
  if (!found) return found.failure();
  if (!found->is_string()) return invalid(key, describeTypeMismatch(*found, "a string"));
  return found->get<std::string>();
}

}  // namespace korvane
