/*
 * Checks how large strings are taken out of a JSON value and put back. Moving out replaces each
 * long string by null and returns a list of references, each with the path to the place and the id
 * the text is kept under. The reply envelope carries that list beside the value, and
 * putBackStrings uses such a list to fill the nulls again. Keeping and taking go through
 * callbacks, so a small map stands in for the store here.
 */
#include "bridge/bulk_transfer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "bridge/reply_envelope.h"

namespace korvane {
namespace {

// Keeps texts under ids "id0", "id1", … so that the places they leave can be checked.
class Keeper {
 public:
  KeepText keep() {
    return [this](std::string& text) -> std::optional<std::string> {
      // Refuses before touching the text, so the string is still whole and can stay in the value.
      if (refuse) return std::nullopt;
      // The size is read before the insertion, so the first text gets "id0" and the second "id1".
      std::string id = "id" + std::to_string(kept.size());
      kept[id] = std::move(text);
      return id;
    };
  }
  TakeText take() {
    return [this](const std::string& id) -> std::optional<std::string> {
      auto found = kept.find(id);
      if (found == kept.end()) return std::nullopt;
      std::string text = std::move(found->second);
      // A text can be taken once; a second take of the same id finds nothing.
      kept.erase(found);
      return text;
    };
  }
  std::map<std::string, std::string> kept;
  bool refuse = false;
};

// With a threshold of 5, "12345" stays and "123456" goes. Just values are measured: the key
// "status_text" is longer and remains. A list entry is addressed by its index, so "1234567" is
// found at ["list",1].
TEST(BulkTransfer, OnlyStringsLongerThanTheThresholdMoveOut) {
  Keeper keeper;
  Json value = {{"status", 200},
                {"status_text", "four"},
                {"headers", {{"a", "12345"}}},
                {"body", "123456"},
                {"list", Json::array({"1", "1234567", 5})}};
  Json refs = moveOutLargeStrings(value, 5, keeper.keep());

  EXPECT_EQ(refs, Json::parse(R"([{"at":["body"],"id":"id0"},{"at":["list",1],"id":"id1"}])"));
  EXPECT_EQ(value, Json::parse(R"({"status":200,"status_text":"four","headers":{"a":"12345"},
                                   "body":null,"list":["1",null,5]})"));
  EXPECT_EQ(keeper.kept["id0"], "123456");
  EXPECT_EQ(keeper.kept["id1"], "1234567");
}

// The whole value is the string, so the path to it is empty and the value itself becomes null.
TEST(BulkTransfer, AValueThatIsItselfALargeStringMovesOutWhole) {
  Keeper keeper;
  Json value = "a large file";
  Json refs = moveOutLargeStrings(value, 4, keeper.keep());
  EXPECT_EQ(refs, Json::parse(R"([{"at":[],"id":"id0"}])"));
  EXPECT_TRUE(value.is_null());
  EXPECT_EQ(replyEnvelope(Json(value), refs),
            R"({"ok":true,"value":null,"bulk":[{"at":[],"id":"id0"}]})");
}

TEST(BulkTransfer, AStringThatCannotBeKeptStaysInPlace) {
  Keeper keeper;
  keeper.refuse = true;
  Json value = {{"body", "a large body"}};
  EXPECT_TRUE(moveOutLargeStrings(value, 4, keeper.keep()).empty());
  EXPECT_EQ(value, (Json{{"body", "a large body"}}));
  // With no references the envelope leaves out "bulk" altogether instead of sending an empty list.
  EXPECT_EQ(replyEnvelope(Json(value), Json::array()),
            R"({"ok":true,"value":{"body":"a large body"}})");
}

TEST(BulkTransfer, TextsPutBackWhereTheyCameFrom) {
  Keeper keeper;
  const Json original = {{"kind", "invoke"},
                         {"args", {{"path", "/tmp/a"}, {"content", "long content"}}},
                         {"list", Json::array({"x", "long item"})}};
  Json message = original;
  // The threshold of 8 leaves "/tmp/a" and "invoke" in place and moves "long content" (12) and
  // "long item" (9), hence two references.
  Json refs = moveOutLargeStrings(message, 8, keeper.keep());
  ASSERT_EQ(refs.size(), 2u);

  auto restored = putBackStrings(message, refs, keeper.take());
  ASSERT_TRUE(restored) << restored.error();
  EXPECT_EQ(message, original);
  EXPECT_TRUE(keeper.kept.empty());
}

TEST(BulkTransfer, ReferencesOfTheWrongShapeOrWithoutTheirTextFail) {
  // In the message below just args.content is null and so can be filled. args.path is occupied,
  // "missing" does not exist, and 0 is an index where args needs a key. The last row names a good
  // place, but its id has no text.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"at":[],"id":"id0"})", "its bulk references are not a list"},
      {R"([5])", "a bulk reference is not {at, id}"},
      {R"([{"id":"id0"}])", "a bulk reference is not {at, id}"},
      {R"([{"at":"args","id":"id0"}])", "a bulk reference is not {at, id}"},
      {R"([{"at":["args","content"],"id":7}])", "a bulk reference is not {at, id}"},
      {R"([{"at":["args","missing"],"id":"id0"}])", "a bulk reference names no empty place"},
      {R"([{"at":["args","path"],"id":"id0"}])", "a bulk reference names no empty place"},
      {R"([{"at":["args",0],"id":"id0"}])", "a bulk reference names no empty place"},
      {R"([{"at":["args","content"],"id":"unknown"}])", "its bulk content is gone"},
  };
  for (const auto& [refs, reason] : cases) {
    // Made anew for each case, since a take removes the text and would spoil the next case.
    Keeper keeper;
    keeper.kept["id0"] = "text";
    Json message = {{"args", {{"path", "/tmp/a"}, {"content", nullptr}}}};
    auto restored = putBackStrings(message, Json::parse(refs), keeper.take());
    ASSERT_FALSE(restored) << refs;
    EXPECT_EQ(restored.error(), reason) << refs;
  }
}

}  // namespace
}  // namespace korvane
