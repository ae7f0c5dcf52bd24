#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/command_table.h"

namespace korvane {

// What a read of an id that names no live answer, or one whose end was read, fails with.
extern const char* const kNoLiveAnswer;

// The body of an answer shown live, between the network thread that fills it and the page that
// drains it by pulling: each read takes everything that came since the last one, or waits for
// the next bytes or the end. The buffer is bounded: when it is full the writer is told to pause
// its transfer, and the read that makes room asks for it to resume.
class EventStream {
 public:
  // capacity: bytes held before the writer must pause; resume: called, on the reader's thread,
  // when a read drained a stream whose writer had paused.
  EventStream(std::size_t capacity, std::function<void()> resume);
  EventStream(const EventStream&) = delete;
  EventStream& operator=(const EventStream&) = delete;

  // The network thread's side. False when the buffer is full and the bytes were not taken:
  // the transfer pauses and the same bytes come again once it resumes.
  bool append(std::string_view bytes);
  // The end: no failure when the server ended the body, else its text ("cancelled" for a stop).
  void finish(std::optional<std::string> failure);

  // Answers {text, done, error} at once when bytes or the end are there, else with the next
  // arrival. One read may wait at a time; a second fails.
  void read(Reply reply);
  // True once a read has carried the end: nothing more will come.
  bool drained() const;

 private:
  // What a read answers, taken under the lock: the text up to the last whole UTF-8 sequence
  // (a sequence split between two arrivals waits for its rest), and the end once all is taken.
  Json takeAnswer();
  bool hasAnswer() const;

  const std::size_t capacity_;
  const std::function<void()> resume_;
  mutable std::mutex mutex_;
  std::string pending_;
  bool paused_ = false;
  bool finished_ = false;
  bool endTaken_ = false;
  std::optional<std::string> failure_;
  Reply waiting_;
};

}  // namespace korvane
