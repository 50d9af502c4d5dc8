#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

#include "runtime/main_queue.h"

namespace quendrix::testing {

// A main queue that the test drains on its own thread, which thereby plays the main thread.
// Jobs may be posted from any thread. Delayed jobs wait on a clock of the queue's own, which
// only advance moves.
class ManualMainQueue final : public runtime::MainQueue {
 public:
  void post(runtime::Job job) override;
  void postAfter(std::chrono::milliseconds delay, runtime::Job job) override;

  // Runs jobs, those they post included, until none is waiting. Returns how many ran.
  std::size_t runPending();
  // Runs jobs as they arrive until the condition holds after one of them (or before the
  // first), or the timeout has passed. Returns whether the condition holds.
  bool runUntil(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Every job ever posted, run or not; delayed ones count once they fall due.
  std::size_t postedCount() const;
  // Moves the queue's clock on, then runs what is pending, the jobs that fell due included.
  std::size_t advance(std::chrono::milliseconds elapsed);
  // Delayed jobs that have not fallen due yet.
  std::size_t delayedCount() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<runtime::Job> jobs_;
  std::size_t postedCount_ = 0;
  std::chrono::milliseconds now_{0};
  std::multimap<std::chrono::milliseconds, runtime::Job> delayed_;
};

}  // namespace quendrix::testing
