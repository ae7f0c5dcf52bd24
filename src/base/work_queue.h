#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace korvane {

// One thread that runs posted jobs one at a time, in the order they were posted, so slow
// work (a large file, a slow disk) never holds the thread that posted it. Destroying the
// queue waits for the job under way and drops the ones not yet started.
class WorkQueue {
 public:
  WorkQueue();
  ~WorkQueue();
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  void post(std::function<void()> job);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread worker_;  // last, so it starts once everything it reads exists
};

}  // namespace korvane
