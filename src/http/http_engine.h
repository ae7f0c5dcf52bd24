#pragma once

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/work_queue.h"
#include "bridge/command_table.h"
#include "http/body_limit.h"
#include "http/engine_settings.h"
#include "http/proxy_settings.h"
#include "http/request_plan.h"

namespace korvane {

class EventStream;
class Exchange;

// Runs HTTP calls on one network thread, started by the first call, that drives a libcurl
// multi handle: any number of calls are in flight at once and a call waiting on the network
// holds no thread. Only that thread touches the multi handle; others queue work and wake it.
// Destroying the engine stops the thread; calls still in flight are dropped unanswered.
class HttpEngine {
 public:
  // Answers whose body passes maxBodyBytes fail (body_limit.h).
  explicit HttpEngine(std::size_t maxBodyBytes = kMaxResponseBodyBytes);
  explicit HttpEngine(EngineSettings settings);
  ~HttpEngine();
  HttpEngine(const HttpEngine&) = delete;
  HttpEngine& operator=(const HttpEngine&) = delete;

  // Sends a checked request; reply is called once with the answer or the failure text: on the
  // decoding thread for an answer, on the network thread for a failure. A requestId names the call
  // for cancel. Safe to call from any thread.
  void send(RequestPlan plan, ProxySettings proxies, Reply reply,
            std::optional<std::string> requestId = std::nullopt);
  // Stops every call in flight sent under requestId: its transfer is removed and it answers
  // "cancelled". An id that names no call in flight is ignored. Safe to call from any thread.
  void cancel(std::string requestId);
  // Answers with what the live answer sent under requestId received since the last read, or
  // waits for more: {text, done, error}. Safe to call from any thread.
  void readStream(const std::string& requestId, Reply reply);

 private:
  void run();
  // The network thread's own steps; only it touches active_.
  void launch(Exchange* exchange);
  void complete(Exchange* exchange);
  void stopCalls(const std::string& requestId);
  void finishTransfers();
  std::shared_ptr<EventStream> openStream(const std::string& requestId);
  // Asks the network thread to resume a transfer its full stream paused.
  void resume(std::string requestId);
  void resumeTransfers(const std::vector<std::string>& requestIds);
  void forgetStream(const std::string& requestId, const std::shared_ptr<EventStream>& stream);

  const EngineSettings settings_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Exchange>> queued_;
  std::vector<std::string> cancelled_;
  std::vector<std::string> resumed_;
  bool stopping_ = false;
  CURLM* multi_ = nullptr;
  std::thread worker_;
  std::unordered_map<Exchange*, std::unique_ptr<Exchange>> active_;
  // Calls the thread gave up when stopping, released by the destructor's thread.
  std::vector<std::unique_ptr<Exchange>> dropped_;
  // Bodies are decoded here, one after another, so that a large one in a legacy charset does
  // not hold the transfers still under way on the network thread.
  WorkQueue decoding_;
  // Live answers by request id, from their head until a read has taken their end.
  std::mutex streamsMutex_;
  std::unordered_map<std::string, std::shared_ptr<EventStream>> streams_;
};

}  // namespace korvane
