/*
 * Sends calls through a command table and checks what comes back: the exact failure texts, how bad
 * arguments are described, and that a handler's answer arrives once even when the handler throws.
 * Commands are registered in three ways here, answered in place, through a Reply that may be kept
 * for later, or on a WorkQueue, and dispatch hands the outcome to a callback. Tests of the file
 * and log commands wait on a future, because those answers come from another thread. The other
 * tests register small handlers of their own and mostly read the answer as soon as dispatch
 * returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <stdexcept>
#include <vector>

#include "bridge/command_table.h"
#include "commands/data_file_commands.h"
#include "commands/log_command.h"

namespace korvane {
namespace {

// Runs one call through a table holding the real file and log commands, waiting for the
// answer on the file commands' own thread.
Outcome call(const std::string& command, const Json& arguments) {
  // The promise and the counter stand outside the block because the callback refers to them from
  // the queue's thread; they must outlive the queue.
  std::promise<Outcome> first;
  auto answer = first.get_future();
  std::atomic<int> answers = 0;
  {
    // Leaving the block destroys the table and then the queue, so the count below is read after
    // both are gone.
    WorkQueue fileWork;
    CommandTable table;
    registerDataFileCommands(table, fileWork);
    // The append_log calls made in these tests each lack a key, so they are answered with that
    // key's text and the path given here never shows up in an expected message.
    registerLogCommand(
        table, [] { return Expected<std::string>(std::string("/nonexistent/korvane")); }, fileWork);
    table.dispatch(command, arguments, [&](Outcome outcome) {
      // The old count is tested, so just the first answer fills the promise. A second set_value
      // would throw on the queue's thread; counting it instead lets the check below report it.
      if (answers++ == 0) first.set_value(std::move(outcome));
    });
    // A lost answer turns into a failed expectation after a minute instead of a test run that
    // hangs.
    if (answer.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
      return Failure{"no answer"};
    }
  }
  EXPECT_EQ(answers, 1) << "every call gets exactly one answer";
  return answer.get();
}

struct FailureCase {
  std::string command;
  Json arguments;
  std::string message;
};

// The two unknown names show that no argument is looked at for them. Null arguments get the same
// text as an empty object, so a caller that sends none learns which key is missing.
TEST(Bridge, FailureTextsAreExact) {
  const FailureCase cases[] = {
      {"delete_data", Json::object(), "command delete_data not found"},
      {"send_request", Json::object(), "command send_request not found"},
      {"read_data", Json::object(),
       "invalid args `path` for command `read_data`: command read_data missing required key path"},
      {"read_data", Json(nullptr),
       "invalid args `path` for command `read_data`: command read_data missing required key path"},
      {"write_data", Json{{"path", "/tmp/never-written"}},
       "invalid args `content` for command `write_data`: command write_data missing required key "
       "content"},
      {"file_exists", Json{{"path", 5}},
       "invalid args `path` for command `file_exists`: invalid type: integer `5`, expected a "
       "string"},
      {"append_log", Json{{"date", "2025-01-01"}},
       "invalid args `line` for command `append_log`: command append_log missing required key "
       "line"},
      {"append_log", Json{{"line", "{}"}},
       "invalid args `date` for command `append_log`: command append_log missing required key "
       "date"},
  };
  for (const auto& testCase : cases) {
    Outcome outcome = call(testCase.command, testCase.arguments);
    // Stops the test here on an unexpected success, since error() has a meaning just for a failed
    // outcome.
    ASSERT_FALSE(outcome) << testCase.command;
    EXPECT_EQ(outcome.error(), testCase.message);
  }
}

TEST(Bridge, MissingKeyIsReportedBeforeLaterKeysAreChecked) {
  // Arguments are read in table order: a wrong `path` is reported even without `content`.
  Outcome outcome = call("write_data", Json{{"path", true}});
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(),
            "invalid args `path` for command `write_data`: invalid type: boolean `true`, expected "
            "a string");
}

// The value is shown as JSON would write it: 2.0 keeps its fraction and so stays apart from an
// integer, and the quote inside x"y comes out escaped. Null, lists and objects are named by kind,
// without their content.
TEST(Bridge, TypeMismatchDescriptions) {
  const std::pair<Json, std::string> cases[] = {
      {Json(5), "invalid type: integer `5`, expected a string"},
      {Json(-3), "invalid type: integer `-3`, expected a string"},
      {Json(1.5), "invalid type: floating point `1.5`, expected a string"},
      {Json(2.0), "invalid type: floating point `2.0`, expected a string"},
      {Json(false), "invalid type: boolean `false`, expected a string"},
      {Json(nullptr), "invalid type: null, expected a string"},
      {Json::array({1}), "invalid type: sequence, expected a string"},
      {Json::object(), "invalid type: map, expected a string"},
      {Json("x\"y"), "invalid type: string \"x\\\"y\", expected a string"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(describeTypeMismatch(value, "a string"), text);
  }
}

// An empty path is a valid string, so the command answers false rather than failing; the stray key
// changes neither.
TEST(Bridge, UnknownArgumentKeysAreIgnored) {
  Outcome outcome = call("file_exists", Json{{"path", ""}, {"extra", 1}});
  ASSERT_TRUE(outcome);
  EXPECT_EQ(*outcome, Json(false));
}

TEST(Bridge, AsyncCommandsAnswerWhenTheyAreDone) {
  CommandTable table;
  Reply saved;
  // The handler stores the reply and returns without using it, so dispatch comes back with nothing
  // answered. The answer arrives later, inside the call to saved.
  table.addAsync("later", [&](const CommandArguments&, Reply reply) { saved = std::move(reply); });
  std::optional<Outcome> answer;
  table.dispatch("later", Json::object(), [&](Outcome outcome) { answer = std::move(outcome); });
  EXPECT_FALSE(answer.has_value());
  saved(Json("done"));
  ASSERT_TRUE(answer.has_value());
  // The first star opens the optional, the second the successful outcome.
  EXPECT_EQ(**answer, Json("done"));
}

// A file's content of a hundred megabytes must reach the file thread without a copy on the
// window's thread: the queued command sees the very buffer the caller handed over.
TEST(Bridge, AQueuedCommandTakesItsArgumentsWithoutACopy) {
  WorkQueue queue;
  CommandTable table;
  std::promise<const char*> seen;
  table.addQueued(
      "keep",
      [&](const CommandArguments& args) -> Outcome {
        // Reports the address of the characters, not the text: equal content would not tell a move
        // from a copy.
        seen.set_value(args.object().at("content").get_ref<const std::string&>().data());
        return Json(true);
      },
      queue);
  // A megabyte is far beyond what a string stores inside itself, so the characters sit on the heap
  // and a move keeps their address.
  Json arguments{{"content", std::string(1 << 20, 'x')}};
  // Must be read before the arguments are moved away on the next line.
  const char* sent = arguments.at("content").get_ref<const std::string&>().data();
  table.dispatch("keep", std::move(arguments), [](Outcome) {});
  auto answer = seen.get_future();
  ASSERT_EQ(answer.wait_for(std::chrono::minutes(1)), std::future_status::ready);
  EXPECT_EQ(answer.get(), sent);
}

// Every answer a table gives to one dispatch, in order.
std::vector<Outcome> answersOf(const CommandTable& table, const std::string& command) {
  // The callback refers to this local vector, so the function suits handlers that answer before
  // dispatch returns. One that replies later would write into a vector that no longer exists.
  std::vector<Outcome> answers;
  table.dispatch(command, Json::object(), [&](Outcome outcome) { answers.push_back(outcome); });
  return answers;
}

TEST(Bridge, AHandlerThatThrowsIsAnsweredWithItsMessage) {
  struct Case {
    std::string name;
    std::function<Outcome()> body;
    std::string message;
  };
  // An empty message marks the case whose full text belongs to the JSON library, where just the
  // words "parse error" are looked for. The text of bad_alloc differs between standard libraries,
  // so it is asked for rather than written out. Throwing 42 gives no what() to quote, so the
  // answer names the command instead.
  const Case cases[] = {
      {"runtime_error", []() -> Outcome { throw std::runtime_error("disk on fire"); },
       "disk on fire"},
      {"bad_alloc", []() -> Outcome { throw std::bad_alloc(); }, std::bad_alloc().what()},
      {"json", [] { return Outcome(Json::parse("{")); }, ""},
      {"not_an_exception", []() -> Outcome { throw 42; },
       "command not_an_exception failed with an unknown error"},
  };
  CommandTable table;
  for (const auto& testCase : cases) {
    // Captures the case by reference, which holds because the array is declared before the table
    // and outlives it.
    table.add(testCase.name, [&testCase](const CommandArguments&) { return testCase.body(); });
  }
  for (const auto& testCase : cases) {
    auto answers = answersOf(table, testCase.name);
    ASSERT_EQ(answers.size(), 1u) << testCase.name;
    ASSERT_FALSE(answers[0]) << testCase.name;
    if (testCase.message.empty()) {
      EXPECT_NE(answers[0].error().find("parse error"), std::string::npos) << answers[0].error();
    } else {
      EXPECT_EQ(answers[0].error(), testCase.message) << testCase.name;
    }
  }
}

TEST(Bridge, AThrowAfterAnsweringNeverAnswersTwice) {
  CommandTable table;
  Reply handedOn;
  // Here the reply comes first, so the exception that follows must be swallowed: the caller keeps
  // "first" and hears nothing of "late".
  table.addAsync("answers_then_throws", [](const CommandArguments&, Reply reply) {
    reply(Json("first"));
    throw std::runtime_error("late");
  });
  // Here the reply is moved out unused before the throw. The exception becomes the answer, and the
  // reply kept in handedOn must then do nothing.
  table.addAsync("hands_on_then_throws", [&](const CommandArguments&, Reply reply) {
    handedOn = std::move(reply);
    throw std::runtime_error("thrown before the work finished");
  });

  auto answered = answersOf(table, "answers_then_throws");
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_EQ(*answered[0], Json("first"));

  // Kept in the test itself instead of using answersOf, because handedOn is called after dispatch
  // has returned and may still reach this callback.
  std::vector<Outcome> answers;
  table.dispatch("hands_on_then_throws", Json::object(),
                 [&](Outcome outcome) { answers.push_back(outcome); });
  handedOn(Json("too late"));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].error(), "thrown before the work finished");
}

}  // namespace
}  // namespace korvane
