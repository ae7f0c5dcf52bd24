#include "http/event_stream.h"

#include <utility>

#include "text/text_decoder.h"
#include "text/utf8.h"

namespace korvane {
namespace {

// Bytes at the end that begin a UTF-8 sequence whose rest has not come yet.
std::size_t incompleteTail(std::string_view bytes) {
  // A sequence is at most four bytes: its lead is among the last three.
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    int needed = utf8Lead(byte).continuationBytes;
    return needed >= static_cast<int>(back) ? back : 0;
  }
  return 0;
}

}  // namespace

const char* const kNoLiveAnswer = "no live answer under that request id";

EventStream::EventStream(std::size_t capacity, std::function<void()> resume)
    : capacity_(capacity), resume_(std::move(resume)) {}

bool EventStream::append(std::string_view bytes) {
  Reply reply;
  Json answer;
  {
    std::lock_guard lock(mutex_);
    if (pending_.size() >= capacity_) {
      paused_ = true;
      return false;
    }
    pending_.append(bytes);
    if (!waiting_ || !hasAnswer()) return true;
    reply = std::exchange(waiting_, nullptr);
    answer = takeAnswer();
  }
  reply(std::move(answer));
  return true;
}

void EventStream::finish(std::optional<std::string> failure) {
  Reply reply;
  Json answer;
  {
    std::lock_guard lock(mutex_);
    if (finished_) return;
    finished_ = true;
    failure_ = std::move(failure);
    if (!waiting_) return;
    reply = std::exchange(waiting_, nullptr);
    answer = takeAnswer();
  }
  reply(std::move(answer));
}

void EventStream::read(Reply reply) {
  Json answer;
  bool resume = false;
  {
    std::unique_lock lock(mutex_);
    // The engine forgets a stream once its end was read, but a read may come before it does.
    if (endTaken_ || waiting_) {
      std::string refusal = endTaken_ ? kNoLiveAnswer : "a read of this stream is already waiting";
      lock.unlock();
      reply(Failure{std::move(refusal)});
      return;
    }
    if (!hasAnswer()) {
      waiting_ = std::move(reply);
      return;
    }
    answer = takeAnswer();
    resume = std::exchange(paused_, false);
  }
  if (resume) resume_();
  reply(std::move(answer));
}

bool EventStream::drained() const {
  std::lock_guard lock(mutex_);
  return endTaken_;
}

bool EventStream::hasAnswer() const {
  return (finished_ && !endTaken_) || pending_.size() > incompleteTail(pending_);
}

Json EventStream::takeAnswer() {
  std::size_t keep = finished_ ? 0 : incompleteTail(pending_);
  std::string bytes = pending_.substr(0, pending_.size() - keep);
  pending_.erase(0, pending_.size() - keep);
  bool done = finished_ && pending_.empty();
  if (done) endTaken_ = true;
  Json answer = Json::object();
  answer["text"] = decodeUtf8Piece(std::move(bytes));
  answer["done"] = done;
  answer["error"] = done && failure_ ? Json(*failure_) : Json(nullptr);
  return answer;
}

}  // namespace korvane
