/*
 * Runs the secret commands through a real command table and checks the words of their failures.
 * Each call builds its own queue and table, dispatches one command and blocks until the outcome
 * given to the callback comes back through a promise. One test sends well-formed arguments with no
 * secret store to reach, the other sends malformed ones, and the start of the message tells the
 * two kinds of failure apart.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

#include "commands/secret_commands.h"

namespace korvane {
namespace {

Outcome call(const std::string& command, const Json& arguments) {
  std::promise<Outcome> answered;
  auto answer = answered.get_future();
  WorkQueue secretWork;
  CommandTable table;
  registerSecretCommands(table, secretWork);
  table.dispatch(command, arguments, [&](Outcome outcome) { answered.set_value(std::move(outcome)); });
  // A command that never answers becomes a failure after a minute. Its words match neither
  // expected prefix, so it can't pass for a proper refusal.
  if (answer.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
    return Failure{"no answer"};
  }
  return answer.get();
}

// With no session bus to reach, there is no secret store: every command fails with words the
// page recognises and falls back on, and nothing of the secret is in them.
TEST(SecretCommands, WithoutASecretStoreEachCallFailsPlainly) {
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/korvane-test-bus", 1);
  const std::pair<std::string, Json> cases[] = {
      {"lookup_secret", {{"id", "proxy:ann@http://proxy:3128"}}},
      {"store_secret", {{"id", "proxy:ann@http://proxy:3128"}, {"value", "hunter2-secret"}}},
      {"clear_secret", {{"id", "proxy:ann@http://proxy:3128"}}},
  };
  for (const auto& [command, arguments] : cases) {
    Outcome outcome = call(command, arguments);
    ASSERT_FALSE(outcome) << command << ": " << outcome->dump();
    EXPECT_TRUE(outcome.error().starts_with("no secret store: ")) << outcome.error();
    EXPECT_EQ(outcome.error().find("hunter2-secret"), std::string::npos) << outcome.error();
  }
}

TEST(SecretCommands, ArgumentsAreChecked) {
  // In order: no id, no value, and an id that is a number.
  const std::pair<std::string, Json> cases[] = {
      {"lookup_secret", Json::object()},
      {"store_secret", {{"id", "x"}}},
      {"clear_secret", {{"id", 5}}},
  };
  for (const auto& [command, arguments] : cases) {
    Outcome outcome = call(command, arguments);
    ASSERT_FALSE(outcome) << command;
    EXPECT_TRUE(outcome.error().starts_with("invalid args `")) << outcome.error();
  }
}

}  // namespace
}  // namespace korvane
