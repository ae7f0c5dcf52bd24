/*
 * Feeds raw JSON text to a HostMessageRouter and checks what it answers and what reached the
 * commands, the dialogs and the bulk store. The fixture's router has no bulk store, and its send()
 * puts the window's secret into the text first; tests that need a store build their own router.
 * Answers are gathered in a vector and read as soon as receive() returns, so the tests count on
 * the callback having run by then, and the vector's size shows that a message was answered exactly
 * once. The last test checks replyEnvelope() by itself, with no router.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bridge/host_message_router.h"
#include "bridge/json_nesting.h"
#include "bridge/reply_envelope.h"

namespace korvane {
namespace {

// Records what the router asked of the dialogs and answers with the kind it was asked for.
class RecordingDialogs : public DialogService {
 public:
  // Replies before it returns, so a test needs no wait or event loop to see the answer.
  void open(const Json& options, Reply reply) override {
    calls.push_back({"open", options});
    reply(Json("opened"));
  }
  void save(const Json& options, Reply reply) override {
    calls.push_back({"save", options});
    reply(Json("saved"));
  }
  // In call order, with the options as the router passed them, so tests can compare both the
  // sequence and the exact JSON.
  std::vector<std::pair<std::string, Json>> calls;
};

// The array case and the upper-case case further down repeat this literal, so a change here has to
// be made there too. It must contain letters, or the upper-case variant would be the same text.
const std::string kSecret = "5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e";

// The message text with the window's secret as its first member, as the host API object sends
// it; text that is not an object's is left as it is.
std::string withSecret(std::string_view text) {
  // Empty text leaves here as well, which matters because substr(1) below throws on an empty view.
  if (!text.starts_with('{')) return std::string(text);
  std::string member = R"({"secret":")" + kSecret + "\"";
  std::string_view rest = text.substr(1);
  // The text is spliced, not parsed, so a broken object stays broken in the same way. "{}" gets no
  // comma and becomes {"secret":"..."}, while {"kind":5} becomes {"secret":"...","kind":5}.
  return member + (rest.starts_with('}') ? "" : ",") + std::string(rest);
}

// A router over one command, "echo", that answers with the arguments it was given.
class HostMessages : public ::testing::Test {
 protected:
  HostMessages() {
    commands_.add("echo", [](const CommandArguments& args) -> Outcome {
      auto value = args.value("value");
      // A distinct answer for a missing argument shows that an invoke without "args" still runs
      // the command.
      if (!value) return Json("no value");
      return *value;
    });
  }

  // Sends text as the app's document would, with the secret.
  std::vector<Outcome> send(std::optional<std::string_view> text) {
    // nullopt is passed on as it is, because it stands for a message that was no string, which
    // differs from an empty one. The temporary string lives until sendAsIs() has returned, so the
    // view into it stays valid throughout.
    return sendAsIs(text ? std::optional<std::string>(withSecret(*text)) : std::nullopt);
  }

  // The callback writes to a local vector by reference, so this holds only while the router
  // answers before receive() returns.
  std::vector<Outcome> sendAsIs(std::optional<std::string_view> text) {
    std::vector<Outcome> answers;
    router_.receive(text, [&](Outcome outcome) { answers.push_back(std::move(outcome)); });
    return answers;
  }

  CommandTable commands_;
  RecordingDialogs dialogs_;
  // Declared after the table and the dialogs because its initializer uses them. "echo" is added in
  // the constructor's body, when the router already exists, so the router has to see commands
  // added to the table later.
  HostMessageRouter router_{commands_, dialogs_, "/home/user/.local/share/app",
                            PageSecret(kSecret)};
};

TEST_F(HostMessages, EachKindReachesItsTarget) {
  struct Case {
    std::string message;
    Json answer;
  };
  const Case cases[] = {
      {R"({"kind":"invoke","command":"echo","args":{"value":[1,"two"]}})", Json::array({1, "two"})},
      {R"({"kind":"invoke","command":"echo"})", Json("no value")},
      {R"({"kind":"open","options":{"multiple":true}})", Json("opened")},
      {R"({"kind":"save","options":{"defaultPath":"a.json"}})", Json("saved")},
      {R"({"kind":"save"})", Json("saved")},
      {R"({"kind":"appDir","extra":1})", Json("/home/user/.local/share/app")},
  };
  for (const auto& testCase : cases) {
    auto answers = send(testCase.message);
    ASSERT_EQ(answers.size(), 1u) << testCase.message;
    ASSERT_TRUE(answers[0]) << testCase.message << ": " << answers[0].error();
    EXPECT_EQ(*answers[0], testCase.answer) << testCase.message;
  }
  // Of the six messages, one open and two saves reach the dialogs; the invokes and appDir must
  // not.
  ASSERT_EQ(dialogs_.calls.size(), 3u);
  EXPECT_EQ(dialogs_.calls[0], (std::pair<std::string, Json>{"open", Json{{"multiple", true}}}));
  EXPECT_EQ(dialogs_.calls[1],
            (std::pair<std::string, Json>{"save", Json{{"defaultPath", "a.json"}}}));
  // A save without "options" hands the dialog an empty object, not null.
  EXPECT_EQ(dialogs_.calls[2], (std::pair<std::string, Json>{"save", Json::object()}));
}

// The message is well formed and names an unknown command, so the table's own error must come back
// without the "malformed host API message" text.
TEST_F(HostMessages, CommandFailuresPassThroughUnchanged) {
  auto answers = send(R"({"kind":"invoke","command":"delete_everything","args":{}})");
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_FALSE(answers[0]);
  EXPECT_EQ(answers[0].error(), "command delete_everything not found");
}

TEST_F(HostMessages, MalformedMessagesAreRejectedOnce) {
  // The cases that begin with a brace get the secret from send(), so they are refused for their
  // shape and not for their sender. The others carry no secret and must still be reported as
  // malformed. The last case shows that kinds are matched by letter case.
  const std::optional<std::string_view> cases[] = {
      std::nullopt,  // the page posted something other than a string
      "",
      "not json",
      "{\"kind\":\"invoke\"",
      "[\"invoke\"]",
      "42",
      "null",
      R"({})",
      R"({"kind":"delete"})",
      R"({"kind":5})",
      R"({"kind":"INVOKE","command":"echo"})",
  };
  for (const auto& text : cases) {
    auto answers = send(text);
    ASSERT_EQ(answers.size(), 1u) << text.value_or("(not a string)");
    ASSERT_FALSE(answers[0]) << text.value_or("(not a string)");
    EXPECT_EQ(answers[0].error(), "malformed host API message") << text.value_or("(not a string)");
  }
  EXPECT_TRUE(dialogs_.calls.empty());
}

// An echo call whose value is `depth` arrays inside one another.
std::string nestedEcho(std::size_t depth) {
  // A depth of 2 gives "value":[[]]; the final braces close args and the message.
  return R"({"kind":"invoke","command":"echo","args":{"value":)" + std::string(depth, '[') +
         std::string(depth, ']') + "}}";
}

TEST_F(HostMessages, DeeplyNestedMessagesAreRefusedBeforeParsing) {
  // The message object and args add two levels to the value's own.
  auto deepest = send(nestedEcho(kMaxMessageNesting - 2));
  ASSERT_EQ(deepest.size(), 1u);
  EXPECT_TRUE(deepest[0]) << deepest[0].error();

  // One level more than the value accepted above: with the limit of 256 that the error names, 254
  // arrays plus 2 just fit, and 255 plus 2 make 257. The huge depth stands for input that could
  // exhaust the stack of a parser that recurses once per level.
  for (std::size_t depth : {kMaxMessageNesting - 1, std::size_t{100'000}}) {
    auto answers = send(nestedEcho(depth));
    ASSERT_EQ(answers.size(), 1u) << depth;
    ASSERT_FALSE(answers[0]) << depth;
    EXPECT_EQ(answers[0].error(), "malformed host API message: nested deeper than 256 levels");
  }
  // Brackets inside strings are text, not nesting.
  std::string quoted = R"({"kind":"invoke","command":"echo","args":{"value":")" +
                       std::string(100'000, '[') + R"(\"{"}})";
  auto answers = send(quoted);
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_TRUE(answers[0]) << answers[0].error();
  // 100,000 brackets, the quote and the brace; the backslash only escapes the quote and is not
  // part of the value.
  EXPECT_EQ(answers[0]->get<std::string>().size(), 100'002u);
}

// This router was built without a store, so a message with a "bulk" member is refused as a whole;
// echo must not run with the null left in place.
TEST_F(HostMessages, BulkContentIsRefusedWithoutAStore) {
  auto answers = send(
      R"({"kind":"invoke","command":"echo","args":{"value":null},"bulk":[{"at":["args","value"],"id":"0123456789abcdef0123456789abcdef"}]})");
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_FALSE(answers[0]);
  EXPECT_EQ(answers[0].error(), "malformed host API message: bulk content is not taken here");
}

TEST(HostMessagesWithBulk, ContentSentAheadReachesTheCommandOnce) {
  CommandTable commands;
  commands.add("echo",
               [](const CommandArguments& args) -> Outcome { return *args.value("value"); });
  RecordingDialogs dialogs;
  BulkStore bulk;
  HostMessageRouter router(commands, dialogs, "/data", PageSecret(kSecret), &bulk);
  // Content is stored under a page, so one has to be begun first; the id that put() returns is
  // what the message refers to.
  auto id = bulk.put(bulk.beginPage(), std::string("sent ahead"));
  ASSERT_TRUE(id);
  // The null only holds the place: "at" is the path, here args then value, where the router puts
  // the stored content before the command runs.
  std::string message = withSecret(
      R"({"kind":"invoke","command":"echo","args":{"value":null},"bulk":[{"at":["args","value"],"id":")" +
      *id + R"("}]})");

  std::vector<Outcome> answers;
  auto record = [&](Outcome outcome) { answers.push_back(std::move(outcome)); };
  router.receive(message, record);
  // The very same message again: the first delivery took the content out of the store, so the
  // second has to fail instead of running echo with null.
  router.receive(message, record);
  ASSERT_EQ(answers.size(), 2u);
  ASSERT_TRUE(answers[0]) << answers[0].error();
  EXPECT_EQ(*answers[0], Json("sent ahead"));
  ASSERT_FALSE(answers[1]);
  EXPECT_EQ(answers[1].error(), "malformed host API message: its bulk content is gone");
}

// Another frame of the view can post to the same channel: without the window's secret its
// message is refused before anything it names is run, asked or taken.
TEST(HostMessagesFromAnotherFrame, GetNothingDone) {
  CommandTable commands;
  int writes = 0;
  commands.add("write_data", [&](const CommandArguments&) -> Outcome {
    ++writes;
    return Json(nullptr);
  });
  RecordingDialogs dialogs;
  BulkStore bulk;
  HostMessageRouter router(commands, dialogs, "/data", PageSecret(kSecret), &bulk);
  auto id = bulk.put(bulk.beginPage(), std::string("sent ahead"));
  ASSERT_TRUE(id);
  // Kept without its outer braces so that each case can append a secret of its own, and so that
  // the accepted message at the end has the same members.
  const std::string write =
      R"("kind":"invoke","command":"write_data","args":{"path":"/tmp/x","content":"y"})";
  // The secret is missing, different, of another type, in other letter case, or correct but placed
  // inside args instead of at the top level. The last two cases show that the check also covers
  // kinds other than invoke.
  const std::string cases[] = {
      "{" + write + "}",
      "{" + write + R"(,"secret":"0123456789abcdef0123456789abcdef"})",
      "{" + write + R"(,"secret":""})",
      "{" + write + R"(,"secret":null})",
      "{" + write + R"(,"secret":["5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e"]})",
      "{" + write + R"(,"secret":"5E5E5E5E5E5E5E5E5E5E5E5E5E5E5E5E"})",
      R"({"kind":"invoke","command":"write_data","args":{"path":"/tmp/x","content":null,"secret":")" +
          kSecret + R"("},"bulk":[{"at":["args","content"],"id":")" + *id + R"("}]})",
      R"({"kind":"open","options":{}})",
      R"({"kind":"appDir"})",
  };
  for (const auto& text : cases) {
    std::vector<Outcome> answers;
    // Sent as written, without withSecret(), since the text itself is what is being tested.
    router.receive(text, [&](Outcome outcome) { answers.push_back(std::move(outcome)); });
    ASSERT_EQ(answers.size(), 1u) << text;
    ASSERT_FALSE(answers[0]) << text;
    EXPECT_EQ(answers[0].error(), kForeignCaller) << text;
  }
  EXPECT_EQ(writes, 0);
  EXPECT_TRUE(dialogs.calls.empty());
  // One case names this content by its real id, so a router that took bulk content before checking
  // the secret would leave the store empty.
  EXPECT_EQ(bulk.size(), 1u) << "the content sent ahead is still there for the app's document";

  std::vector<Outcome> answers;
  // The same write goes through once the secret is there, which shows that the refusals above came
  // from the secret and not from the command or its arguments.
  router.receive(withSecret("{" + write + "}"),
                 [&](Outcome outcome) { answers.push_back(std::move(outcome)); });
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0]) << answers[0].error();
  EXPECT_EQ(writes, 1);
}

TEST(ReplyEnvelope, CarriesTheValueOrTheError) {
  // Whole texts are compared, so member order counts: "ok" comes first, and "status" stays before
  // "body" as inserted. Each byte that is not valid UTF-8, such as FF or a lone C3 at the end,
  // becomes U+FFFD, the bytes EF BF BD. One literal uses the json delimiter because its text
  // contains a parenthesis followed by a quote, which would end a plain raw string.
  const std::pair<Outcome, std::string> cases[] = {
      {Json(nullptr), R"({"ok":true,"value":null})"},
      {Json{{"status", 200}, {"body", "caf\u00e9"}},
       "{\"ok\":true,\"value\":{\"status\":200,\"body\":\"caf\xC3\xA9\"}}"},
      {Failure{"No such file or directory (os error 2)"},
       R"json({"ok":false,"error":"No such file or directory (os error 2)"})json"},
      // A failure text holding bytes that are not UTF-8 still makes a well-formed answer.
      {Failure{"bad \xFF byte"}, "{\"ok\":false,\"error\":\"bad \xEF\xBF\xBD byte\"}"},
      {Json("value \xC3"), "{\"ok\":true,\"value\":\"value \xEF\xBF\xBD\"}"},
  };
  for (const auto& [outcome, text] : cases) EXPECT_EQ(replyEnvelope(outcome), text);
}

}  // namespace
}  // namespace korvane
