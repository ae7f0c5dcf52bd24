/*
 * Checks the store that holds large texts until they are fetched once by id. A text is put for a
 * page and leaves the store when taken; beginning a new page drops what was still waiting and
 * makes the old page's handle useless for further puts. Ids have a fixed shape and must stay
 * distinct when several threads put at once.
 */
#include "bridge/bulk_store.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace korvane {
namespace {

TEST(BulkStore, ATextIsTakenOnceByItsId) {
  BulkStore store;
  auto page = store.beginPage();
  auto id = store.put(page, std::string("large text"));
  ASSERT_TRUE(id);
  EXPECT_TRUE(isBulkIdShape(*id)) << *id;

  auto first = store.take(*id);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, "large text");
  EXPECT_FALSE(store.take(*id));
  EXPECT_EQ(store.size(), 0u);
}

// A megabyte lives on the heap, so an unchanged address after put and take proves that the same
// buffer went through both.
TEST(BulkStore, TheTextIsMovedNotCopied) {
  BulkStore store;
  auto page = store.beginPage();
  std::string text(1 << 20, 'x');
  const char* bytes = text.data();
  auto id = store.put(page, std::move(text));
  ASSERT_TRUE(id);
  auto taken = store.take(*id);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->data(), bytes);
}

TEST(BulkStore, UnknownAndMisshapenIdsFindNothing) {
  BulkStore store;
  auto page = store.beginPage();
  auto id = store.put(page, std::string("kept"));
  ASSERT_TRUE(id);
  // The tries are an empty id, a well-formed one that was not handed out, the real id one
  // character short and one too long, and a path. None may remove the kept text, which the last
  // line still takes.
  for (std::string other : {std::string(), std::string(32, '0'), id->substr(1), *id + "0",
                            std::string("../index.html")}) {
    EXPECT_FALSE(store.take(other)) << other;
  }
  EXPECT_TRUE(store.take(*id));
}

TEST(BulkStore, ANewPageDropsWhatTheOldOneWasOwed) {
  BulkStore store;
  auto old = store.beginPage();
  auto id = store.put(old, std::string("for the old page"));
  ASSERT_TRUE(id);

  auto current = store.beginPage();
  EXPECT_NE(current, old);
  EXPECT_EQ(store.currentPage(), current);
  EXPECT_FALSE(store.take(*id));
  EXPECT_EQ(store.size(), 0u);
}

TEST(BulkStore, AnAnswerForAReplacedPageIsRefusedAndLeftWithTheCaller) {
  BulkStore store;
  auto old = store.beginPage();
  store.beginPage();
  std::string text = "late answer";
  // std::move is just a cast, so text may be read afterwards: a refused put must leave it
  // untouched, letting the caller send it another way.
  EXPECT_FALSE(store.put(old, std::move(text)));
  EXPECT_EQ(text, "late answer");
  EXPECT_EQ(store.size(), 0u);
}

TEST(BulkStore, IdsAreDistinctAcrossThreads) {
  BulkStore store;
  auto page = store.beginPage();
  std::vector<std::vector<std::string>> made(4);
  std::vector<std::thread> threads;
  // Each thread fills its own vector, and made is sized beforehand so these references stay valid.
  // The store is thus the one object the threads change together.
  for (auto& ids : made) {
    threads.emplace_back([&store, &ids, page] {
      for (int index = 0; index < 500; ++index) ids.push_back(*store.put(page, std::string("t")));
    });
  }
  for (auto& thread : threads) thread.join();
  std::set<std::string> distinct;
  for (const auto& ids : made) distinct.insert(ids.begin(), ids.end());
  // Four threads put 500 texts each; a repeated id would shrink the set below 2000.
  EXPECT_EQ(distinct.size(), 2000u);
  EXPECT_EQ(store.size(), 2000u);
}

// Each refused row breaks one rule: upper case, 31 digits, 33 digits, the letter g, and no text at
// all.
TEST(BulkIds, AreThirtyTwoLowerCaseHexDigits) {
  const std::pair<std::string, bool> cases[] = {
      {"0123456789abcdef0123456789abcdef", true},  {"0123456789ABCDEF0123456789abcdef", false},
      {"0123456789abcdef0123456789abcde", false},  {"0123456789abcdef0123456789abcdef0", false},
      {"0123456789abcdef0123456789abcdeg", false}, {"", false},
  };
  for (const auto& [text, shaped] : cases) EXPECT_EQ(isBulkIdShape(text), shaped) << text;
  EXPECT_NE(newBulkId(), newBulkId());
}

}  // namespace
}  // namespace korvane
