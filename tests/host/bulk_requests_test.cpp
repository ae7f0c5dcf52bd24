/*
 * Checks the rules that decide which requests may fetch a bulk text. A path first has to lie under
 * /bulk and end in a well-formed id. The request must then come from the app's own document,
 * judged from the view's current address, the Origin and Referer headers and a secret given with
 * the request. Bulk addresses themselves must not count as documents of the app, or a fetched text
 * could pass as the page that asks.
 */
#include "shell_rules/bulk_requests.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell_rules/navigation_policy.h"

namespace korvane {
namespace {

// Both constants are 32 characters long, so using the id in place of the secret tests a wrong
// value of the right length.
constexpr std::string_view kId = "0123456789abcdef0123456789abcdef";
constexpr std::string_view kSecret = "5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e";

// "/bulky.js" begins with the same letters as the store's path, so a plain prefix test would
// wrongly accept it.
TEST(BulkRequests, PathsNameTheStoreAndItsIds) {
  EXPECT_TRUE(isBulkPath("/bulk"));
  EXPECT_TRUE(isBulkPath(std::string("/bulk/") + std::string(kId)));
  EXPECT_FALSE(isBulkPath("/bulky.js"));
  EXPECT_FALSE(isBulkPath("/index.html"));

  EXPECT_EQ(bulkIdOfPath(std::string("/bulk/") + std::string(kId)), kId);
  // "/bulk" belongs to the store yet names no text, so isBulkPath accepts it while bulkIdOfPath
  // finds nothing. An id followed by "/more" is refused whole, not cut down to its valid part.
  for (std::string path : {std::string("/bulk"), std::string("/bulk/"),
                           std::string("/bulk/../index.html"), std::string("/bulk/XYZ"),
                           "/bulk/" + std::string(kId) + "/more", std::string("/index.html")}) {
    EXPECT_FALSE(bulkIdOfPath(path)) << path;
  }
}

TEST(BulkRequests, BulkUrlsAreNeverDocumentsOfTheWindow) {
  EXPECT_FALSE(isAppDocumentUri("korvane://app/bulk/" + std::string(kId)));
  EXPECT_FALSE(isAppDocumentUri("korvane://app/bulk"));
  EXPECT_TRUE(isAppDocumentUri("korvane://app/index.html"));
}

TEST(BulkRequests, OnlyTheAppsOwnDocumentMayAsk) {
  using Text = std::optional<std::string_view>;
  struct Case {
    std::string_view viewUri;
    Text origin;
    Text referrer;
    Text secret;
    bool allowed;
  };
  const Case cases[] = {
      {"korvane://app/index.html", "korvane://app", std::nullopt, kSecret, true},
      {"korvane://app/index.html", std::nullopt, "korvane://app/index.html", kSecret, true},
      {"korvane://app/index.html", "korvane://app", "korvane://app/index.html", kSecret, true},
      // Neither header: nothing says who asked.
      {"korvane://app/index.html", std::nullopt, std::nullopt, kSecret, false},
      {"korvane://app/index.html", "null", std::nullopt, kSecret, false},
      {"korvane://app/index.html", "http://127.0.0.1:8080", "korvane://app/index.html", kSecret,
       false},
      {"korvane://app/index.html", "korvane://app", "http://127.0.0.1:8080/", kSecret, false},
      {"korvane://app/index.html", "korvane://apple", std::nullopt, kSecret, false},
      {"korvane://app/index.html", std::nullopt, "korvane://app/bulk", kSecret, false},
      // The view no longer shows the app.
      {"http://127.0.0.1:8080/", "korvane://app", "korvane://app/index.html", kSecret, false},
      {"", "korvane://app", std::nullopt, kSecret, false},
      // The app's document as the Referer (a sandboxed frame's own request may carry it) but
      // without the window's secret, or with a guess of it.
      {"korvane://app/index.html", std::nullopt, "korvane://app/index.html", std::nullopt, false},
      {"korvane://app/index.html", "korvane://app", std::nullopt, std::nullopt, false},
      {"korvane://app/index.html", "korvane://app", std::nullopt, kId, false},
      {"korvane://app/index.html", "korvane://app", std::nullopt, kSecret.substr(0, 31), false},
  };
  const PageSecret secret{std::string(kSecret)};
  // On a failure the message prints "-" for an absent value, which tells a missing header from an
  // empty one.
  for (const auto& [viewUri, origin, referrer, given, allowed] : cases) {
    EXPECT_EQ(isFromAppDocument({viewUri, origin, referrer, given}, secret), allowed)
        << viewUri << " " << origin.value_or("-") << " " << referrer.value_or("-") << " "
        << given.value_or("-");
  }
}

}  // namespace
}  // namespace korvane
