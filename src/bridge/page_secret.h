#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"

namespace korvane {

// The member of a host API message, and the header of a request on the bulk road, that carry
// the window's secret.
inline constexpr const char* kSecretMember = "secret";
inline constexpr const char* kSecretHeader = "X-Korvane-Secret";

// Under --automation, a test that posts the host API's messages itself chooses the window's
// secret with this variable; without the flag it is never read.
inline constexpr const char* kAutomationSecretVariable = "KORVANE_AUTOMATION_SECRET";

// What a caller without the secret is told; nothing it asked for is done.
inline constexpr std::string_view kForeignCaller = "only the app's own document may call the host";

// The window's secret. Every frame in the view, a sandboxed one of another origin included, can
// post to the script message channel and fetch the app's scheme; only the app's own document
// has the injected host API object, which holds the secret in its closure and sends it with
// every message and bulk request, so only that document gets anything done.
class PageSecret {
 public:
  // 128 random bits, as 32 lower-case hex digits.
  static PageSecret fresh();
  // value must not be empty.
  explicit PageSecret(std::string value);

  const std::string& value() const { return value_; }
  // True when given is the secret. The time taken does not tell how much of it was right.
  bool matches(std::optional<std::string_view> given) const;
  // True when message is an object whose secret member is the secret.
  bool signs(const Json& message) const;

 private:
  std::string value_;
};

// The secret of a new window: the one automation chose (the variable's value, when the app
// runs under automation and the value is not empty), else a fresh one.
PageSecret windowSecret(bool automation, const char* automationValue);

}  // namespace korvane
