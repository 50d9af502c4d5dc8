#include "tests/support/manual_main_queue.h"

namespace quendrix::testing {

void ManualMainQueue::post(platform::Job job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    ++postedCount_;
  }
  posted_.notify_all();
}

std::size_t ManualMainQueue::runPending() {
  std::size_t ran = 0;
  for (;;) {
    platform::Job job;
    {
      std::lock_guard lock(mutex_);
      if (jobs_.empty()) {
        return ran;
      }
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
    ++ran;
  }
}

bool ManualMainQueue::runUntil(const std::function<bool()>& condition,
                               std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) {
      return true;
    }
    platform::Job job;
    {
      std::unique_lock lock(mutex_);
      if (!posted_.wait_until(lock, deadline, [&] { return !jobs_.empty(); })) {
        return condition();
      }
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

std::size_t ManualMainQueue::postedCount() const {
  std::lock_guard lock(mutex_);
  return postedCount_;
}

}  // namespace quendrix::testing
