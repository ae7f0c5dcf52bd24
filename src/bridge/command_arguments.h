#pragma once

#include <string>
#include <string_view>

#include "bridge/expected.h"
#include "bridge/json.h"

namespace korvane {

// Words a value's JSON type the way the page's reader of argument types does, e.g.
// "invalid type: integer `5`, expected a string".
std::string describeTypeMismatch(const Json& actual, std::string_view expected);

// The named arguments of one command call, read by key with the bridge's failure texts.
class CommandArguments {
 public:
  CommandArguments(std::string_view command, const Json& object);

  Expected<std::string> string(std::string_view key) const;
  // The raw value under key; fails only when the key is absent.
  Expected<Json> value(std::string_view key) const;

  // "invalid args `key` for command `name`: " + detail
  Failure invalid(std::string_view key, std::string_view detail) const;
  const std::string& command() const { return command_; }
  const Json& object() const { return object_; }

 private:
  std::string command_;
  const Json& object_;
};

}  // namespace korvane
