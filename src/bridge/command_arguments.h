#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "base/json.h"

namespace korvane {

// Words a value's JSON type the way the page's reader of argument types does, e.g.
// "invalid type: integer `5`, expected a string".
std::string describeTypeMismatch(const Json& actual, std::string_view expected);

// The named arguments of one command call, read by key with the bridge's failure texts.
class CommandArguments {
 public:
  // Borrows the object: it must outlive these arguments.
  CommandArguments(std::string_view command, const Json& object);
  // Shares the object, which work that runs after the call has returned can keep.
  CommandArguments(std::string_view command, std::shared_ptr<const Json> object);

  Expected<std::string> string(std::string_view key) const;
  // The string under key without a copy, valid while these arguments are.
  Expected<std::string_view> text(std::string_view key) const;
  // The raw value under key; fails only when the key is absent.
  Expected<Json> value(std::string_view key) const;

  // "invalid args `key` for command `name`: " + detail
  Failure invalid(std::string_view key, std::string_view detail) const;
  const std::string& command() const { return command_; }
  const Json& object() const { return object_; }
  // The object, kept alive for as long as the holder needs it; copied only when borrowed.
  std::shared_ptr<const Json> shared() const;

 private:
  // The member under key, or null.
  const Json* member(std::string_view key) const;
  Failure missing(std::string_view key) const;

  std::string command_;
  std::shared_ptr<const Json> owner_;
  const Json& object_;
};

}  // namespace korvane
