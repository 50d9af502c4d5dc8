#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/main_queue.h"

namespace quendrix::testing {

// A main queue that the test drains on its own thread, which thereby plays the main thread.
// Jobs may be posted from any thread.
class ManualMainQueue final : public platform::MainQueue {
 public:
  void post(platform::Job job) override;

  // Runs jobs, those they post included, until none is waiting. Returns how many ran.
  std::size_t runPending();
  // Runs jobs as they arrive until the condition holds after one of them (or before the
  // first), or the timeout has passed. Returns whether the condition holds.
  bool runUntil(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Every job ever posted, run or not.
  std::size_t postedCount() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<platform::Job> jobs_;
  std::size_t postedCount_ = 0;
};

}  // namespace quendrix::testing
