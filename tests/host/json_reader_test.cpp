/*
 * Holds readJson() to the behaviour of Json::parse(): the same values, the same member order and a
 * false result for malformed text. A large object then checks order and repeated keys at scale.
 */
#include <gtest/gtest.h>

#include <string>

#include "bridge/json_reader.h"

namespace korvane {
namespace {

TEST(JsonReader, ReadsWhatTheLibraryReadsInTheSameOrder) {
  const std::string texts[] = {
      "null",
      "true",
      "-12",
      "18446744073709551615",
      "1.5e3",
      R"("caf\u00e9 \ud83d\ude80")",
      "[]",
      "{}",
      R"({"z":1,"a":[1,{"y":null,"b":[[]]}],"m":"x"})",
      R"({"same":1,"other":2,"same":3})",  // a repeated key: last value, first place
      R"({"o":{"k":1,"k":{"inner":true}},"after":0})",
      " \n[1 , 2]\t",
  };
  // Comparing dump() as well as the values requires the text written back to match byte for byte.
  for (const auto& text : texts) {
    auto read = readJson(text);
    ASSERT_TRUE(read) << text;
    Json expected = Json::parse(text);
    EXPECT_EQ(*read, expected) << text;
    EXPECT_EQ(read->dump(), expected.dump()) << text;
  }
}

TEST(JsonReader, RefusesWhatIsNotJson) {
  // The last text is a quoted 0xFF byte, which is not valid UTF-8.
  for (const char* text : {"", " ", "{", R"({"a":})", "[1,]", "nul", "{} {}", "'x'", "[1] x",
                           R"({"a" 1})", "\"\xFF\""}) {
    EXPECT_FALSE(readJson(text)) << text;
  }
}

TEST(JsonReader, ManyMembersKeepTheirOrder) {
  constexpr int kCount = 100'000;
  std::string text = "{";
  for (int index = 0; index < kCount; ++index) {
    text += (index ? ",\"k" : "\"k") + std::to_string(index) + "\":" + std::to_string(index);
  }
  // A second k5 after 100,000 distinct keys must replace the value at index 5 without adding a
  // member, so the size stays kCount.
  text += ",\"k5\":\"again\"}";
  auto read = readJson(text);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), static_cast<std::size_t>(kCount));
  int index = 0;
  for (const auto& [key, value] : read->items()) {
    // ASSERT stops at the first mismatch; EXPECT could print a failure for each of the later
    // members.
    ASSERT_EQ(key, "k" + std::to_string(index));
    ASSERT_EQ(value, index == 5 ? Json("again") : Json(index));
    ++index;
  }
}

}  // namespace
}  // namespace korvane
