#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "bridge/command_table.h"
#include "commands/send_request_command.h"
#include "http/http_engine.h"
#include "loopback_server.h"
#include "send_request_caller.h"

namespace korvane {
namespace {

using namespace std::chrono_literals;
using testing::Connection;
using testing::httpResponse;
using testing::LoopbackServer;
using testing::sendArguments;

struct Answered {
  Outcome outcome;
  std::thread::id thread;
};

// The answer of one send_request and the thread it came on.
Answered answerOf(const CommandTable& table, const Json& arguments) {
  auto promise = std::make_shared<std::promise<Answered>>();
  auto future = promise->get_future();
  table.dispatch("send_request", arguments, [promise](Outcome outcome) {
    promise->set_value({std::move(outcome), std::this_thread::get_id()});
  });
  if (future.wait_for(60s) != std::future_status::ready) {
    return {Failure{"no answer within a minute"}, {}};
  }
  return future.get();
}

int closedPort() {
  testing::ListeningSocket socket;
  return socket.port();
}

// A failure is settled by the network thread itself; an answer's body is decoded on another
// thread, so a large body in a legacy charset does not hold the transfers still under way.
TEST(BodyDecoding, AnswersAreDecodedOffTheNetworkThread) {
  LoopbackServer server([](Connection& connection) {
    connection.send(httpResponse("HTTP/1.1 200 OK",
                                 {"Content-Type: text/plain; charset=iso-8859-1"}, "caf\xE9"));
  });
  HttpEngine engine;
  CommandTable table;
  registerSendRequestCommand(table, engine);

  Answered failed = answerOf(
      table, sendArguments("GET", "http://127.0.0.1:" + std::to_string(closedPort()) + "/"));
  Answered answered = answerOf(table, sendArguments("GET", server.url("/latin1")));

  ASSERT_FALSE(failed.outcome);
  ASSERT_TRUE(answered.outcome) << answered.outcome.error();
  EXPECT_EQ((*answered.outcome)["body"], "caf\u00e9");
  EXPECT_NE(failed.thread, std::this_thread::get_id());
  EXPECT_NE(answered.thread, std::this_thread::get_id());
  EXPECT_NE(answered.thread, failed.thread);
}

}  // namespace
}  // namespace korvane
