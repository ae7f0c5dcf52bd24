/*
 * Callers on other threads put calls, cancels and resumes in queues under mutex_ and wake the
 * poll; run takes the queues on the network thread and drives the transfers. A finished transfer
 * either launches the next request of a redirect or reaches complete, which ends a live stream,
 * replies directly, or hands the body to decoding_. Live streams have their own lock,
 * streamsMutex_, because readers reach them without going through the network thread. Once
 * stopping_ is set nothing more is queued, and the destructor joins the thread before it frees the
 * multi handle.
 */
#include "http/http_engine.h"

#include "http/error_text.h"
#include "http/event_stream.h"
#include "http/exchange.h"
#include "text/text_decoder.h"

namespace korvane {
namespace {

// How long the thread sleeps when nothing happens; libcurl wakes it sooner for its own
// timers, and new work wakes it at once.
constexpr int kIdleWaitMs = 60'000;

EngineSettings settingsWithLimit(std::size_t maxBodyBytes) {
  EngineSettings settings;
  settings.maxBodyBytes = maxBodyBytes;
  return settings;
}

}  // namespace

HttpEngine::HttpEngine(std::size_t maxBodyBytes) : HttpEngine(settingsWithLimit(maxBodyBytes)) {}

HttpEngine::HttpEngine(EngineSettings settings) : settings_(std::move(settings)) {}

HttpEngine::~HttpEngine() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // No send sets multi_ once stopping_ is true, so it can be read here without the lock. The join
  // must come before the cleanup, as run still removes its transfers from the handle on its way
  // out.
  if (multi_) {
    curl_multi_wakeup(multi_);
    worker_.join();
    curl_multi_cleanup(multi_);
  }
  // Dropped here rather than on the network thread: whoever made a reply may need it
  // released on the thread that owns the loop it answers on.
  dropped_.clear();
  queued_.clear();
}

void HttpEngine::send(RequestPlan plan, ProxySettings proxies, Reply reply,
                      std::optional<std::string> requestId) {
  auto start = Exchange::Clock::now();
  // Copied before plan is moved away, for the failure text below.
  std::string url = plan.url;
  bool streamEvents = plan.streamEvents;
  auto exchange = std::make_unique<Exchange>(std::move(plan), std::move(proxies), std::move(reply),
                                             start, settings_);
  // A live answer is read by its id, so a call without one gets no stream opener.
  if (streamEvents && requestId) {
    exchange->allowEventStream([this, id = *requestId] { return openStream(id); });
  }
  exchange->setRequestId(std::move(requestId));
  {
    std::lock_guard lock(mutex_);
    // Checked under the lock, so two first calls at once cannot start two threads.
    if (!stopping_ && !multi_) {
      multi_ = curl_multi_init();
      if (multi_) {
        // Calls share no connection, so none may be multiplexed onto another's.
        curl_multi_setopt(multi_, CURLMOPT_PIPELINING, CURLPIPE_NOTHING);
        worker_ = std::thread(&HttpEngine::run, this);
      }
    }
    if (!stopping_ && multi_) {
      queued_.push_back(std::move(exchange));
      exchange = nullptr;
    }
  }
  // Still holding the exchange means it was not queued. The reply runs on the caller's thread,
  // after the lock is released, so it may call send or cancel without deadlock.
  if (exchange) {
    exchange->takeReply()(
        Failure{errorText(ErrorKind::Builder, url, "the network thread is not running")});
    return;
  }
  curl_multi_wakeup(multi_);
}

void HttpEngine::cancel(std::string requestId) {
  {
    std::lock_guard lock(mutex_);
    // Without a thread no call is in flight.
    if (stopping_ || !multi_) return;
    cancelled_.push_back(std::move(requestId));
  }
  curl_multi_wakeup(multi_);
}

void HttpEngine::readStream(const std::string& requestId, Reply reply) {
  std::shared_ptr<EventStream> stream;
  {
    // Held for the lookup only: forgetStream below locks the same mutex, which is not recursive.
    std::lock_guard lock(streamsMutex_);
    if (auto found = streams_.find(requestId); found != streams_.end()) stream = found->second;
  }
  if (!stream) {
    reply(Failure{kNoLiveAnswer});
    return;
  }
  stream->read(std::move(reply));
  if (stream->drained()) forgetStream(requestId, stream);
}

std::shared_ptr<EventStream> HttpEngine::openStream(const std::string& requestId) {
  auto stream = std::make_shared<EventStream>(settings_.streamBufferBytes,
                                              [this, requestId] { resume(requestId); });
  std::lock_guard lock(streamsMutex_);
  // A stream still registered under the same id is replaced.
  streams_[requestId] = stream;
  return stream;
}

void HttpEngine::forgetStream(const std::string& requestId,
                              const std::shared_ptr<EventStream>& stream) {
  std::lock_guard lock(streamsMutex_);
  // The pointer is compared as well: if the id was used again, the entry belongs to a newer stream
  // and must stay.
  if (auto found = streams_.find(requestId); found != streams_.end() && found->second == stream) {
    streams_.erase(found);
  }
}

void HttpEngine::resume(std::string requestId) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || !multi_) return;
    resumed_.push_back(std::move(requestId));
  }
  curl_multi_wakeup(multi_);
}

void HttpEngine::resumeTransfers(const std::vector<std::string>& requestIds) {
  for (const auto& requestId : requestIds) {
    for (const auto& [raw, exchange] : active_) {
      if (exchange->stream() && exchange->requestId() == requestId && exchange->transfer()) {
        curl_easy_pause(exchange->transfer(), CURLPAUSE_CONT);
      }
    }
  }
}

void HttpEngine::run() {
  while (true) {
    std::vector<std::unique_ptr<Exchange>> arrived;
    std::vector<std::string> cancelled;
    std::vector<std::string> resumed;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
      // The queues are emptied under one lock, so a cancel is not taken a round earlier than the
      // send it followed.
      arrived.swap(queued_);
      cancelled.swap(cancelled_);
      resumed.swap(resumed_);
    }
    for (auto& exchange : arrived) {
      Exchange* raw = exchange.get();
      active_.emplace(raw, std::move(exchange));
      launch(raw);
    }
    // After the arrivals, so that a cancel queued right behind its send finds it.
    for (const auto& requestId : cancelled) stopCalls(requestId);
    resumeTransfers(resumed);

    int running = 0;
    curl_multi_perform(multi_, &running);
    finishTransfers();
    // A wakeup sent since the swap is not lost: libcurl makes the next poll return at once, so new
    // work does not sit out the idle wait.
    curl_multi_poll(multi_, nullptr, 0, kIdleWaitMs, nullptr);
  }

  for (auto& [raw, exchange] : active_) {
    if (CURL* transfer = exchange->transfer()) curl_multi_remove_handle(multi_, transfer);
    dropped_.push_back(std::move(exchange));
  }
  active_.clear();
}

void HttpEngine::launch(Exchange* exchange) {
  CURL* transfer = exchange->startTransfer();
  if (!transfer || curl_multi_add_handle(multi_, transfer) != CURLM_OK) complete(exchange);
}

void HttpEngine::complete(Exchange* exchange) {
  // The transfer must be off the multi handle by now, because destroying the exchange cleans up
  // its easy handle.
  auto owned = std::move(active_.at(exchange));
  active_.erase(exchange);
  if (auto stream = owned->stream()) {
    // The head was answered long ago: the end goes to the stream's reader.
    Outcome outcome = owned->takeOutcome();
    std::string requestId = owned->requestId().value_or("");
    owned.reset();
    stream->finish(outcome ? std::nullopt : std::optional<std::string>(outcome.error()));
    // If the reader has yet to take the end, the stream stays registered and the readStream that
    // drains it forgets it.
    if (stream->drained()) forgetStream(requestId, stream);
    return;
  }
  Reply reply = owned->takeReply();
  Outcome outcome = owned->takeOutcome();
  std::optional<Encoding> encoding = owned->takeBodyEncoding();
  owned.reset();
  if (!outcome || !encoding) {
    reply(std::move(outcome));
    return;
  }
  decoding_.post([reply = std::move(reply), outcome = std::move(outcome), encoding]() mutable {
    auto& body = (*outcome)["body"].get_ref<std::string&>();
    body = decodeText(std::move(body), *encoding);
    reply(std::move(outcome));
  });
}

void HttpEngine::stopCalls(const std::string& requestId) {
  // Gathered first, because complete erases from active_ and would invalidate the iterator of a
  // loop over it.
  std::vector<Exchange*> matching;
  for (const auto& [raw, exchange] : active_) {
    if (exchange->requestId() == requestId) matching.push_back(raw);
  }
  for (Exchange* exchange : matching) {
    if (CURL* transfer = exchange->transfer()) curl_multi_remove_handle(multi_, transfer);
    exchange->cancel();
    complete(exchange);
  }
}

void HttpEngine::finishTransfers() {
  int remaining = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &remaining)) {
    if (message->msg != CURLMSG_DONE) continue;
    // The message is gone once its handle is removed: copy what is needed first.
    CURL* transfer = message->easy_handle;
    CURLcode result = message->data.result;
    void* owner = nullptr;
    curl_easy_getinfo(transfer, CURLINFO_PRIVATE, &owner);
    auto* exchange = static_cast<Exchange*>(owner);
    curl_multi_remove_handle(multi_, transfer);
    // On a redirect the same exchange stays in active_ and is launched again with a new transfer.
    if (exchange->finishTransfer(result)) {
      launch(exchange);
    } else {
      complete(exchange);
    }
  }
}

}  // namespace korvane
