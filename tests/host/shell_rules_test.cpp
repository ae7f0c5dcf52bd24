/*
 * Checks three sets of rules: the name and path a download is saved under, which addresses count
 * as the app's own, and how queued answers stand in for dialogs. The functions are called directly
 * with strings or JSON and need no window. What exists on disk reaches the download rules as a
 * callback, so a plain set plays the file system.
 */
#include <gtest/gtest.h>

#include <set>

#include "shell_rules/dialog_answers.h"
#include "shell_rules/download_names.h"
#include "shell_rules/navigation_policy.h"

namespace korvane {
namespace {

TEST(DownloadNames, KeepOnlyTheLastPathComponent) {
  // An empty last component, as in folder/, and the name .. both fall back to download.
  const std::pair<std::string, std::string> cases[] = {
      {"korvane-data.json", "korvane-data.json"},
      {"../../.bashrc", ".bashrc"},
      {"/etc/passwd", "passwd"},
      {"folder/", "download"},
      {"", "download"},
      {"..", "download"},
  };
  for (const auto& [suggested, safe] : cases) EXPECT_EQ(safeDownloadName(suggested), safe);
}

TEST(DownloadNames, NeverReplaceAnExistingFile) {
  std::set<std::string> existing = {"/d/korvane-data.json", "/d/korvane-data (1).json",
                                    "/d/.hidden", "/d/noext"};
  auto exists = [&](const std::string& path) { return existing.count(path) > 0; };
  // The plain name and the one numbered (1) are both taken, so the count goes on to (2).
  EXPECT_EQ(uniqueDownloadPath("/d", "korvane-data.json", exists), "/d/korvane-data (2).json");
  EXPECT_EQ(uniqueDownloadPath("/d", "fresh.json", exists), "/d/fresh.json");
  // The leading dot starts no extension, so the number goes at the end and not before .hidden.
  EXPECT_EQ(uniqueDownloadPath("/d", ".hidden", exists), "/d/.hidden (1)");
  EXPECT_EQ(uniqueDownloadPath("/d", "noext", exists), "/d/noext (1)");
}

TEST(NavigationPolicy, OnlyTheAppsOwnDocumentsStay) {
  const std::tuple<std::string, std::string, bool> cases[] = {
      {"korvane://app/index.html", "/index.html", false},
      {"korvane://app/", "/index.html", false},
      {"korvane://app", "/index.html", false},
      {"korvane://app/js/main.js?v=1#top", "/js/main.js", false},
      {"korvane://apple/index.html", "", false},
      {"file:///home/user/data.json", "", false},
      {"https://example.com/", "", false},
      {"about:blank", "", false},
      {"blob:korvane://app/5e1f-4a", "", true},
      {"blob:https://example.com/5e1f", "", false},
  };
  // An empty path marks an address that is no document of the app, and the document check must
  // agree on each row. The app's own blob address is a generated file and still no document.
  for (const auto& [uri, path, generated] : cases) {
    EXPECT_EQ(appPathOf(uri), path) << uri;
    EXPECT_EQ(isAppDocumentUri(uri), !path.empty()) << uri;
    EXPECT_EQ(isAppGeneratedFileUri(uri), generated) << uri;
  }
}

TEST(DialogAnswers, AreTakenInOrderUntilTheQueueIsEmpty) {
  std::string queue = R"(["/tmp/a.json", null, ["/x", "/y"]])";
  std::vector<Json> answers;
  // Four rounds for three answers: each round hands the rest on as the next queue, and the last,
  // with nothing left, yields null.
  for (int index = 0; index < 4; ++index) {
    std::string rest;
    auto answer = takeDialogAnswer(queue, rest);
    ASSERT_TRUE(answer) << answer.error();
    answers.push_back(*answer);
    queue = rest;
  }
  EXPECT_EQ(answers, (std::vector<Json>{"/tmp/a.json", nullptr, Json::array({"/x", "/y"}), nullptr}));
  std::string rest;
  EXPECT_EQ(*takeDialogAnswer("", rest), Json(nullptr));
  EXPECT_FALSE(takeDialogAnswer("{\"not\": \"a list\"}", rest));
}

TEST(DialogAnswers, NameTheFilesOfAnOpenDialog) {
  const std::pair<Json, std::vector<std::string>> cases[] = {
      {"/tmp/a.json", {"/tmp/a.json"}},
      {Json::array({"/x.json", "/y.json"}), {"/x.json", "/y.json"}},
      {nullptr, {}},
      {Json::array(), {}},
      {"", {}},
      {Json::array({"/x.json", 7, nullptr, "", Json::array({"/nested"}), "/y.json"}),
       {"/x.json", "/y.json"}},
      {Json::object({{"path", "/x.json"}}), {}},
  };
  // In a list, entries other than non-empty strings are dropped and the others keep their order.
  for (const auto& [answer, paths] : cases)
    EXPECT_EQ(answeredPaths(answer), paths) << answer.dump();
}

}  // namespace
}  // namespace korvane
