// send_request with streamEvents and stream_read: an event-stream answer is handed over as it
// arrives, every other answer keeps its whole-body shape.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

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

// Upper bound for a gate nobody opens. When an ASSERT leaves a test early, the server's destructor
// still joins the worker waiting at the gate, and this lets it finish.
constexpr auto kServerHold = 30s;
// There is no Content-Length, so the body lasts until the script returns and the server closes the
// connection.
constexpr const char* kEventStreamHead =
    "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n";

// The request id given here is the one stream_read and cancel_request must name later to reach the
// same answer.
Json liveArguments(const std::string& url, const std::string& requestId) {
  Json arguments = withRequestId(sendArguments("GET", url), requestId);
  arguments["opts"]["streamEvents"] = true;
  return arguments;
}

Outcome readStream(SendRequestCaller& caller, const std::string& requestId) {
  return caller.invoke("stream_read", Json{{"requestId", requestId}});
}

// Reads until the end; the text of every read, and the last answer.
struct Drained {
  std::vector<std::string> parts;
  // The last answer, the one with done set, or an object with a failure member when a read was
  // refused or the reads ran out.
  Json end;
  std::string text() const {
    std::string all;
    for (const auto& part : parts) all += part;
    return all;
  }
};

Drained drain(SendRequestCaller& caller, const std::string& requestId) {
  Drained drained;
  // The bound turns a stream that never reports done into a failure instead of a test that hangs.
  for (int reads = 0; reads < 100'000; ++reads) {
    Outcome outcome = readStream(caller, requestId);
    if (!outcome) {
      drained.end = Json{{"failure", outcome.error()}};
      return drained;
    }
    // Kept before done is looked at, because the answer that ends the stream may carry text as
    // well.
    drained.parts.push_back((*outcome)["text"].get<std::string>());
    if ((*outcome)["done"].get<bool>()) {
      drained.end = *outcome;
      return drained;
    }
  }
  drained.end = Json{{"failure", "the stream did not end"}};
  return drained;
}

// A gate the server waits at until the test opens it.
class Gate {
 public:
  void open() {
    // The exchange lets open be called twice: a second set_value on the same promise would throw.
    if (!opened_.exchange(true)) promise_.set_value();
  }
  // Returns at once when the gate is already open, so it doesn't matter whether the test or the
  // server gets there first.
  void wait() { future_.wait_for(kServerHold); }

 private:
  std::promise<void> promise_;
  // Built from promise_, which must therefore be declared above it.
  std::shared_future<void> future_ = promise_.get_future().share();
  std::atomic<bool> opened_{false};
};

TEST(LiveAnswer, HeadComesFirstAndTheBodyAsItArrives) {
  // Declared before the server, because the server's destructor joins the worker that uses the
  // gate; the gate has to be destroyed after it.
  Gate second;
  LoopbackServer server([&](Connection& connection) {
    connection.send(kEventStreamHead);
    connection.send("data: one\n\n");
    second.wait();
    connection.send("data: two\n\n");
  });
  SendRequestCaller caller;
  // Returns while the script still stands at the gate. A call that waited for the whole body would
  // not get its answer until the hold ran out.
  Outcome head = caller.call(liveArguments(server.url(), "live-1"));
  ASSERT_TRUE(head) << head.error();
  EXPECT_EQ((*head)["status"], 200);
  EXPECT_EQ((*head)["headers"]["content-type"], "text/event-stream");
  // The text of a live answer comes through stream_read, so the head's own body stays empty.
  EXPECT_EQ((*head)["body"], "");
  EXPECT_EQ((*head)["event_stream"], true);

  // The server holds its second event until the first has been read.
  Outcome first = readStream(caller, "live-1");
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ((*first)["text"], "data: one\n\n");
  EXPECT_EQ((*first)["done"], false);

  second.open();
  Drained rest = drain(caller, "live-1");
  EXPECT_EQ(rest.text(), "data: two\n\n");
  EXPECT_EQ(rest.end["error"], nullptr) << rest.end.dump();

  // The end was read: the id names nothing any more.
  Outcome after = readStream(caller, "live-1");
  ASSERT_FALSE(after);
  EXPECT_EQ(after.error(), "no live answer under that request id");
}

TEST(LiveAnswer, OnlyAnEventStreamAskedForIsLive) {
  struct Case {
    std::string contentType;
    bool asked;
    bool live;
  };
  // Letter case, surrounding spaces and parameters after the semicolon don't matter, but the type
  // must match as a whole: text/event-streams is an ordinary answer. Without the flag, even a true
  // event stream is.
  const Case cases[] = {
      {"text/event-stream", true, true},       {"Text/Event-Stream; charset=utf-8", true, true},
      {" text/event-stream ;x=1", true, true}, {"text/event-stream", false, false},
      {"text/event-streams", true, false},     {"text/plain", true, false},
      {"application/json", true, false},
  };
  for (const auto& [contentType, asked, live] : cases) {
    LoopbackServer server([&](Connection& connection) {
      connection.send(
          httpResponse("HTTP/1.1 200 OK", {"Content-Type: " + contentType}, "data: x\n\n"));
    });
    SendRequestCaller caller;
    Json arguments = liveArguments(server.url(), "shape");
    // Removes the flag altogether, so these cases show what happens when the caller says nothing
    // about streaming.
    if (!asked) arguments["opts"].erase("streamEvents");
    Outcome answer = caller.call(arguments);
    ASSERT_TRUE(answer) << contentType << ": " << answer.error();
    // The mere presence of the member marks a live answer; an ordinary one must not carry it even
    // as false.
    EXPECT_EQ(answer->contains("event_stream"), live) << contentType;
    if (live) {
      EXPECT_EQ(drain(caller, "shape").text(), "data: x\n\n") << contentType;
    } else {
      EXPECT_EQ((*answer)["body"], "data: x\n\n") << contentType;
      // The ordinary answer's members, in their order, and nothing more.
      std::vector<std::string> members;
      for (const auto& [key, value] : answer->items()) members.push_back(key);
      EXPECT_EQ(members,
                (std::vector<std::string>{"status", "status_text", "headers", "body", "elapsed_ms",
                                          "timings", "http_version", "header_list", "wire_bytes"}))
          << contentType;
    }
  }
}

TEST(LiveAnswer, ACharacterSplitBetweenArrivalsWaitsForItsRest) {
  Gate rest;
  LoopbackServer server([&](Connection& connection) {
    connection.send(kEventStreamHead);
    // C3 opens the two-byte UTF-8 sequence C3 A9. The first read must hold it back and give only
    // "data: caf"; the next text then starts with both bytes. Passing C3 on alone would hand the
    // reader invalid UTF-8.
    connection.send("data: caf\xC3");
    rest.wait();
    connection.send("\xA9\n\n");
  });
  SendRequestCaller caller;
  ASSERT_TRUE(caller.call(liveArguments(server.url(), "split")));
  Outcome first = readStream(caller, "split");
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ((*first)["text"], "data: caf");
  rest.open();
  EXPECT_EQ(drain(caller, "split").text(), "\xC3\xA9\n\n");
}

TEST(LiveAnswer, EveryEndIsReadOnce) {
  struct Case {
    std::string name;
    std::function<void(Connection&, Gate&)> script;
    bool cancel;
    std::string errorStart;  // empty: the server ended the body
  };
  // Chunk sizes are hexadecimal: c is 12, the length of "data: last" with its two newlines. In the
  // broken case 40 promises 64 bytes, but five arrive before the connection closes, and no closing
  // chunk of size 0 follows.
  const Case cases[] = {
      {"server closes",
       [](Connection& connection, Gate&) {
         connection.send(kEventStreamHead);
         connection.send("data: last\n\n");
       },
       false, ""},
      {"chunked body ends properly",
       [](Connection& connection, Gate&) {
         connection.send(
             "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: "
             "chunked\r\n\r\nc\r\ndata: last\n\n\r\n0\r\n\r\n");
       },
       false, ""},
      {"chunked body broken off",
       [](Connection& connection, Gate&) {
         connection.send(
             "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: "
             "chunked\r\n\r\nc\r\ndata: last\n\n\r\n40\r\ndata:");
       },
       false, "request or response body error"},
      {"the user stops it",
       [](Connection& connection, Gate& gate) {
         connection.send(kEventStreamHead);
         connection.send("data: last\n\n");
         gate.wait();
       },
       true, "cancelled"},
  };
  for (const auto& [name, script, cancel, errorStart] : cases) {
    // A new gate for each case, declared before the server whose worker uses it.
    Gate gate;
    LoopbackServer server([&](Connection& connection) { script(connection, gate); });
    SendRequestCaller caller;
    ASSERT_TRUE(caller.call(liveArguments(server.url(), "ends"))) << name;
    if (cancel) {
      // Takes the first event out of the way, so that the read started below has nothing left to
      // return.
      Outcome first = readStream(caller, "ends");
      ASSERT_TRUE(first) << name;
      // The next read waits for more; the cancel answers it.
      auto waiting = std::async(std::launch::async, [&] { return drain(caller, "ends"); });
      // Nothing orders this against the read on the other thread. Whether the cancel arrives
      // before or during that read, the stream must end as cancelled.
      ASSERT_TRUE(caller.invoke("cancel_request", Json{{"requestId", "ends"}})) << name;
      Drained drained = waiting.get();
      EXPECT_EQ(drained.end["error"], "cancelled") << name << drained.end.dump();
      // Opened only after the end has been read, so the server closing the connection cannot be
      // what ended the stream. Leaving it shut would keep the server's destructor waiting for the
      // hold to run out.
      gate.open();
      continue;
    }
    Drained drained = drain(caller, "ends");
    // Only the start is compared, because the broken chunk may still deliver its "data:" before
    // the error.
    EXPECT_TRUE(drained.text().starts_with("data: last\n\n")) << name;
    if (errorStart.empty()) {
      EXPECT_EQ(drained.end["error"], nullptr) << name << drained.end.dump();
    } else {
      ASSERT_TRUE(drained.end["error"].is_string()) << name << drained.end.dump();
      EXPECT_TRUE(drained.end["error"].get<std::string>().starts_with(errorStart))
          << name << drained.end.dump();
    }
    gate.open();
  }
}

TEST(LiveAnswer, AReaderThatFallsBehindPausesTheTransfer) {
  // The body is 4096 times as large as the buffer, so a host that kept on receiving while nobody
  // read would hand over parts far above the bound checked below.
  constexpr std::size_t kCapacity = 8 * 1024;
  constexpr std::size_t kTotal = 32 * 1024 * 1024;
  // Written by the server's worker and read by the test's thread, hence atomic. It counts bytes
  // handed to the socket, not bytes the host has taken.
  std::atomic<std::size_t> written{0};
  LoopbackServer server([&](Connection& connection) {
    connection.send(kEventStreamHead);
    std::string block(4096, 'x');
    for (std::size_t at = 0; at < kTotal; at += block.size()) {
      // Marks each block with a letter by its number: block 0 gets a, block 25 gets z, block 26
      // gets a again. A lost or swapped block then shows up as a wrong letter at a known offset.
      block[0] = static_cast<char>('a' + (at / block.size()) % 26);
      connection.send(block);
      written += block.size();
    }
  });
  EngineSettings settings;
  settings.streamBufferBytes = kCapacity;
  SendRequestCaller caller(settings);
  ASSERT_TRUE(caller.call(liveArguments(server.url(), "slow")));
  // Let the server run far ahead of the host's buffer before the first read.
  for (int step = 0; step < 6000 && written < 32 * kCapacity; ++step) {
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_GE(written.load(), 32 * kCapacity);

  Drained drained = drain(caller, "slow");
  EXPECT_EQ(drained.end["error"], nullptr) << drained.end.dump();
  std::size_t largest = 0;
  for (const auto& part : drained.parts) largest = std::max(largest, part.size());
  // A full buffer takes at most one more piece of libcurl's before the transfer pauses.
  EXPECT_LE(largest, kCapacity + CURL_MAX_WRITE_SIZE);
  std::string text = drained.text();
  // The size is checked first, because the loop below indexes the text up to kTotal.
  ASSERT_EQ(text.size(), kTotal);
  for (std::size_t at = 0; at < kTotal; at += 4096) {
    ASSERT_EQ(text[at], static_cast<char>('a' + (at / 4096) % 26)) << at;
  }
}

TEST(LiveAnswer, ReadArgumentRules) {
  const std::string prefix = "invalid args `requestId` for command `stream_read`: ";
  // A missing or mistyped id is worded as an invalid argument, while a well-formed id that names
  // no live answer gets the plain text a finished stream gives.
  const std::pair<Json, std::string> cases[] = {
      {Json::object(), prefix + "command stream_read missing required key requestId"},
      {Json{{"requestId", 5}}, prefix + "invalid type: integer `5`, expected a string"},
      {Json{{"requestId", "nobody"}}, "no live answer under that request id"},
  };
  SendRequestCaller caller;
  for (const auto& [arguments, failure] : cases) {
    Outcome outcome = caller.invoke("stream_read", arguments);
    ASSERT_FALSE(outcome) << failure;
    EXPECT_EQ(outcome.error(), failure);
  }
  // Nothing needs to listen at this address: the expected error is about the argument, not about a
  // connection.
  Json badFlag = liveArguments("http://127.0.0.1:1/", "flag");
  badFlag["opts"]["streamEvents"] = "yes";
  Outcome refused = caller.call(badFlag);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "invalid args `opts` for command `send_request`: invalid type: string \"yes\", "
            "expected a boolean");
}

}  // namespace
}  // namespace korvane
