/*
 * Pins down who may pass as the page: a given secret must match exactly, and a message must carry
 * it as a string in its own top-level member. The last test covers where the secret comes from:
 * generated for each window, or taken from a variable when automation is on.
 */
#include "bridge/page_secret.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "bridge/bulk_store.h"

namespace korvane {
namespace {

// The near misses below are cut from this value: the first 31 characters plus "f" change just the
// last digit.
const std::string kSecret = "5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e";

TEST(PageSecret, OnlyTheExactSecretIsTaken) {
  const PageSecret secret(kSecret);
  struct Case {
    const char* what;
    std::optional<std::string> given;
    bool taken;
  };
  const Case cases[] = {
      {"the secret", kSecret, true},
      {"none", std::nullopt, false},
      {"empty", "", false},
      {"a guess of the same shape", "0123456789abcdef0123456789abcdef", false},
      {"one digit off at the end", kSecret.substr(0, 31) + "f", false},
      {"one digit off at the start", "f" + kSecret.substr(1), false},
      {"a prefix", kSecret.substr(0, 16), false},
      {"the secret and more", kSecret + "0", false},
      {"in capitals", "5E5E5E5E5E5E5E5E5E5E5E5E5E5E5E5E", false},
  };
  for (const auto& [what, given, taken] : cases) {
    // Keeps an absent secret apart from an empty one: the view stays nullopt unless a string was
    // given. It borrows from given, which lives in cases for the whole loop.
    std::optional<std::string_view> view;
    if (given) view = *given;
    EXPECT_EQ(secret.matches(view), taken) << what;
  }
}

TEST(PageSecret, AMessageIsSignedOnlyByItsSecretMember) {
  const PageSecret secret(kSecret);
  struct Case {
    Json message;
    // The underscore is needed because signed is a keyword.
    bool signed_;
  };
  // A secret of the wrong type, or a message that is an array or a bare string, has to answer
  // false rather than throw.
  const Case cases[] = {
      {Json{{"kind", "invoke"}, {"secret", kSecret}}, true},
      {Json{{"kind", "invoke"}}, false},
      {Json{{"kind", "invoke"}, {"secret", nullptr}}, false},
      {Json{{"kind", "invoke"}, {"secret", 5}}, false},
      {Json{{"kind", "invoke"}, {"secret", Json::array({kSecret})}}, false},
      {Json{{"kind", "invoke"}, {"secret", "guess"}}, false},
      // Where else the secret sits does not count.
      {Json{{"kind", "invoke"}, {"args", {{"secret", kSecret}}}}, false},
      {Json::array({kSecret}), false},
      {Json(kSecret), false},
  };
  for (const auto& [message, signed_] : cases) {
    EXPECT_EQ(secret.signs(message), signed_) << message.dump();
  }
}

TEST(PageSecret, EachWindowHasItsOwnUnlessAutomationChoseIt) {
  const PageSecret first = windowSecret(false, nullptr);
  const PageSecret second = windowSecret(false, nullptr);
  // A generated secret has the same shape as a bulk id, so the same check serves for both.
  EXPECT_TRUE(isBulkIdShape(first.value())) << first.value();
  EXPECT_NE(first.value(), second.value());
  // The variable counts only under automation, and never as an empty secret.
  EXPECT_NE(windowSecret(false, "chosen").value(), "chosen");
  EXPECT_EQ(windowSecret(true, "chosen").value(), "chosen");
  // An empty or null variable falls back to a generated secret, since an empty string would make
  // the PageSecret constructor throw, as the last line checks.
  EXPECT_TRUE(isBulkIdShape(windowSecret(true, "").value()));
  EXPECT_TRUE(isBulkIdShape(windowSecret(true, nullptr).value()));
  EXPECT_THROW(PageSecret(""), std::invalid_argument);
}

}  // namespace
}  // namespace korvane
