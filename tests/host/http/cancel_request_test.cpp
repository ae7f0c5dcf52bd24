/*
 * Starts send_request calls against servers that hold back their answer, and checks that
 * cancel_request ends the named call promptly and leaves others running. StallingServer brings the
 * client to a chosen stage, either with a FullListener that keeps it connecting or with a
 * LoopbackServer whose handler waits to be released. The stage test starts a call, waits for
 * reached(), cancels, and expects the pending future to be ready within kPromptly. The last two
 * tests cover ids with no call under way and arguments of the wrong shape.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>

#include "loopback_server.h"
#include "send_request_caller.h"

namespace korvane {
namespace {

using namespace std::chrono_literals;
using testing::Connection;
using testing::httpResponse;
using testing::LoopbackServer;
using testing::sendArguments;
using testing::SendRequestCaller;
using testing::withRequestId;

// Far longer than any cancel may take; servers hold their answer this long at most, or until
// the test lets them go.
constexpr auto kServerHold = 30s;
// A generous bound for a cancelled call to answer, far below kServerHold.
constexpr auto kPromptly = 2s;

// A listener on loopback whose accept queue is full and never drained: the kernel drops
// further connection attempts, so a client stays in its connect phase.
class FullListener {
 public:
  FullListener() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // A backlog of 0 holds one connection, which the filler takes.
    ::listen(listener_, 0);
    // The port was left at 0, so the kernel picked one at bind; it is read back into address,
    // which the filler's connect then uses.
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The kernel completes this connection without an accept(), and it keeps its place in the
    // queue while the socket stays open.
    filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  ~FullListener() {
    ::close(filler_);
    ::close(listener_);
  }
  FullListener(const FullListener&) = delete;
  FullListener& operator=(const FullListener&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  int listener_ = -1;
  int filler_ = -1;
  int port_ = 0;
};

// A server that stops at one point of the exchange until the test releases it, and tells
// when the client has reached that point.
class StallingServer {
 public:
  enum class Stall { BeforeConnect, BeforeHead, InBody, AfterRedirect };

  explicit StallingServer(Stall stall) {
    // A shared future, captured by value, lets the handlers of several connections wait for the
    // same release.
    auto released = released_.get_future().share();
    if (stall == Stall::BeforeConnect) {
      listener_ = std::make_unique<FullListener>();
      // server_ stays null for this stage, which is how url() and reached() tell it from the
      // others.
      return;
    }
    server_ = std::make_unique<LoopbackServer>([this, stall, released](Connection& connection) {
      // For AfterRedirect the first request gets the 302, and the request for /next that follows
      // runs on to the stall below.
      bool redirected = connection.request().requestLine().starts_with("GET /next ");
      if (stall == Stall::AfterRedirect && !redirected) {
        connection.send(httpResponse("HTTP/1.1 302 Found", {"Location: /next"}, ""));
        return;
      }
      if (stall == Stall::InBody) {
        // Promises four bytes and sends none, so the client has the head and waits for the body.
        // The "late" sent after the release is exactly those four bytes.
        connection.send("HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\n");
      }
      // Set before the wait, so the test can act while the client is held here.
      reached_ = true;
      released.wait_for(kServerHold);
      connection.send(stall == Stall::InBody ? "late"
                                             : httpResponse("HTTP/1.1 200 OK", {}, "late"));
    });
  }
  ~StallingServer() {
    // Comes before the server goes, or a handler still waiting could sit out the whole of
    // kServerHold.
    release();
    server_.reset();
  }

  std::string url() const { return server_ ? server_->url() : listener_->url(); }
  void release() {
    // Both a test and the destructor may call this, and a second set_value() on the promise would
    // throw.
    if (!releasedOnce_.exchange(true)) released_.set_value();
  }
  // Waits, for ten seconds at most, until the client has reached the stall. Nothing shows
  // a pending connect, so that stage is given a moment to start.
  bool reached() const {
    if (!server_) {
      std::this_thread::sleep_for(200ms);
      return true;
    }
    for (int attempt = 0; attempt < 2000 && !reached_; ++attempt) {
      std::this_thread::sleep_for(5ms);
    }
    return reached_;
  }

 private:
  std::promise<void> released_;
  std::atomic<bool> releasedOnce_{false};
  std::atomic<bool> reached_{false};
  std::unique_ptr<FullListener> listener_;
  std::unique_ptr<LoopbackServer> server_;
};

using Stall = StallingServer::Stall;

Outcome cancel(SendRequestCaller& caller, const std::string& requestId) {
  return caller.invoke("cancel_request", Json{{"requestId", requestId}});
}

TEST(CancelRequest, StopsTheCallAtEveryStage) {
  const std::pair<Stall, std::string> stages[] = {
      {Stall::BeforeConnect, "before connect"},
      {Stall::BeforeHead, "waiting for the head"},
      {Stall::InBody, "in the body"},
      {Stall::AfterRedirect, "in the request a redirect led to"},
  };
  for (const auto& [stall, name] : stages) {
    StallingServer server(stall);
    SendRequestCaller caller;
    auto pending = caller.start(withRequestId(sendArguments("GET", server.url()), "send-1"));
    ASSERT_TRUE(server.reached()) << name;
    // The call must still be pending here; otherwise its end could not be put down to the cancel.
    ASSERT_EQ(pending.wait_for(0s), std::future_status::timeout) << name;

    Outcome cancelled = cancel(caller, "send-1");
    ASSERT_TRUE(cancelled) << name << ": " << cancelled.error();
    // The two calls answer differently: the cancel succeeds with null, while the cancelled send
    // fails with "cancelled".
    EXPECT_TRUE(cancelled->is_null()) << name;
    ASSERT_EQ(pending.wait_for(kPromptly), std::future_status::ready) << name;
    Outcome outcome = pending.get();
    ASSERT_FALSE(outcome) << name << ": " << outcome->dump();
    EXPECT_EQ(outcome.error(), "cancelled") << name;
  }
}

TEST(CancelRequest, OtherCallsGoOn) {
  StallingServer slow(Stall::BeforeHead);
  SendRequestCaller caller;
  auto doomed = caller.start(withRequestId(sendArguments("GET", slow.url()), "doomed"));
  auto kept = caller.start(withRequestId(sendArguments("GET", slow.url()), "kept"));
  ASSERT_TRUE(slow.reached());

  ASSERT_TRUE(cancel(caller, "doomed"));
  ASSERT_EQ(doomed.wait_for(kPromptly), std::future_status::ready);
  EXPECT_EQ(doomed.get().error(), "cancelled");
  // Checked after the cancelled call has answered and before the release, so the other call is
  // seen to outlast the cancel.
  EXPECT_EQ(kept.wait_for(0s), std::future_status::timeout);

  slow.release();
  ASSERT_EQ(kept.wait_for(1min), std::future_status::ready);
  Outcome keptOutcome = kept.get();
  ASSERT_TRUE(keptOutcome) << keptOutcome.error();
  EXPECT_EQ((*keptOutcome)["body"], "late");

  LoopbackServer fresh([](Connection& connection) {
    connection.send(httpResponse("HTTP/1.1 200 OK", {}, "fresh"));
  });
  // Uses the cancelled id again: a cancel applies to the call under way and must not be remembered
  // against later calls with that id.
  Outcome after = caller.call(withRequestId(sendArguments("GET", fresh.url()), "doomed"));
  ASSERT_TRUE(after) << after.error();
  EXPECT_EQ((*after)["body"], "fresh");
}

TEST(CancelRequest, UnknownAndFinishedIdsAnswerNull) {
  LoopbackServer server(
      [](Connection& connection) { connection.send(httpResponse("HTTP/1.1 200 OK", {}, "done")); });
  SendRequestCaller caller;
  // Before any send, the engine has no thread yet.
  Outcome early = cancel(caller, "nobody");
  ASSERT_TRUE(early) << early.error();
  EXPECT_TRUE(early->is_null());

  Outcome sent = caller.call(withRequestId(sendArguments("GET", server.url()), "finished"));
  ASSERT_TRUE(sent) << sent.error();
  // An id that has finished and ids that were never used get the same null answer as a real
  // cancel, so a caller need not know whether its call has already ended.
  for (const std::string requestId : {"finished", "nobody", ""}) {
    Outcome outcome = cancel(caller, requestId);
    ASSERT_TRUE(outcome) << requestId << ": " << outcome.error();
    EXPECT_TRUE(outcome->is_null()) << requestId;
  }
  // The cancels that matched nothing must leave the caller able to send again.
  Outcome again = caller.call(sendArguments("GET", server.url()));
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ((*again)["body"], "done");
}

TEST(CancelRequest, ArgumentRules) {
  const std::string prefix = "invalid args `requestId` for command `cancel_request`: ";
  // A misspelt key counts as a missing one. For a wrong type the text names what was found, with
  // the value for the integer but not for null or the array.
  const std::pair<Json, std::string> cases[] = {
      {Json::object(), prefix + "command cancel_request missing required key requestId"},
      {Json{{"request_id", "a"}}, prefix + "command cancel_request missing required key requestId"},
      {Json{{"requestId", 5}}, prefix + "invalid type: integer `5`, expected a string"},
      {Json{{"requestId", nullptr}}, prefix + "invalid type: null, expected a string"},
      {Json{{"requestId", Json::array()}}, prefix + "invalid type: sequence, expected a string"},
  };
  SendRequestCaller caller;
  for (const auto& [arguments, failure] : cases) {
    Outcome outcome = caller.invoke("cancel_request", arguments);
    ASSERT_FALSE(outcome) << failure;
    EXPECT_EQ(outcome.error(), failure);
  }
}

}  // namespace
}  // namespace korvane
