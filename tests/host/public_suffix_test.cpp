/*
 * Checks the public suffix rules twice: directly through isPublicSuffix(), and through the command
 * that filters a list of names with them. The command is reached by way of a CommandTable, so its
 * registration and argument checks are covered too.
 */
#include <gtest/gtest.h>

#include <future>

#include "commands/public_suffix_command.h"
#include "http/public_suffix.h"

namespace korvane {
namespace {

TEST(PublicSuffix, TheListsRulesDecide) {
  // The wildcard makes any single label under kawasaki.jp a suffix, and city.kawasaki.jp is exempt
  // by name. svc.internal has no rule of its own, so just its last label counts as the suffix.
  const std::pair<std::string_view, bool> cases[] = {
      {"com", true},
      {"co.uk", true},
      {"github.io", true},          // the list's private section counts too
      {"kawasaki.jp", true},        // under a wildcard rule
      {"anything.kawasaki.jp", true},
      {"city.kawasaki.jp", false},  // an exception to the wildcard
      {"example.com", false},
      {"api.example.co.uk", false},
      {"alice.github.io", false},
      {"localhost", true},          // one label: the implicit rule
      {"svc.internal", false},
      {"", true},
  };
  for (const auto& [domain, expected] : cases) EXPECT_EQ(isPublicSuffix(domain), expected) << domain;
}

Outcome call(const Json& arguments) {
  CommandTable table;
  registerPublicSuffixCommand(table);
  std::promise<Outcome> answered;
  table.dispatch("public_suffixes", arguments,
                 [&](Outcome outcome) { answered.set_value(std::move(outcome)); });
  // Waits for the answer, which may come from another thread. It must arrive before this function
  // returns, because the callback refers to the local promise.
  return answered.get_future().get();
}

TEST(PublicSuffix, TheCommandAnswersTheSuffixesAmongTheNamesInTheirOrder) {
  Outcome outcome = call({{"domains", {"example.com", "CO.UK", "com", "github.io"}}});
  ASSERT_TRUE(outcome) << outcome.error();
  // CO.UK matches regardless of case and comes back as the caller spelled it; example.com is left
  // out.
  EXPECT_EQ(*outcome, Json({"CO.UK", "com", "github.io"}));

  // A missing list, a string in place of a list, and a list with a number in it: one bad element
  // refuses the whole call, although "com" alone would be fine.
  for (const Json& bad : {Json::object(), Json{{"domains", "com"}}, Json{{"domains", {"com", 3}}}}) {
    Outcome refused = call(bad);
    ASSERT_FALSE(refused) << bad.dump();
    EXPECT_TRUE(refused.error().starts_with("invalid args `domains` for command `public_suffixes`"))
        << refused.error();
  }
}

}  // namespace
}  // namespace korvane
