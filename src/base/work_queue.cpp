/*
 * Hands jobs from posting threads to one worker through a deque guarded by a mutex, with a
 * condition variable to wake it.
 */
#include "base/work_queue.h"

#include <utility>

namespace korvane {

WorkQueue::WorkQueue() : worker_(&WorkQueue::run, this) {}

WorkQueue::~WorkQueue() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Swapped out so that the dropped jobs' captures are not destroyed while the mutex is held.
    dropped.swap(jobs_);
  }
  wake_.notify_one();
  worker_.join();
  // Released here, on the destroying thread, like the engine's dropped calls.
  dropped.clear();
}

void WorkQueue::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void WorkQueue::run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Checked before the queue, so jobs still waiting at shutdown do not run.
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Runs unlocked, so a job may itself call post.
    job();
  }
}

}  // namespace korvane
