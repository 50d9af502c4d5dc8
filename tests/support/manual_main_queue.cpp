/*
 * Holds posted jobs in order until a test thread runs them, one at a time and outside the lock.
 * Delayed jobs wait apart, keyed by the time they fall due on the queue's own clock; advance hands
 * them over through post and then drains the queue.
 */
#include "tests/support/manual_main_queue.h"

#include <vector>

namespace quendrix::testing {

void ManualMainQueue::post(runtime::Job job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    ++postedCount_;
  }
  posted_.notify_all();
}

void ManualMainQueue::postAfter(std::chrono::milliseconds delay, runtime::Job job) {
  std::lock_guard lock(mutex_);
  // Nothing is counted or woken here: post does both, once advance finds the job due.
  delayed_.emplace(now_ + delay, std::move(job));
}

std::size_t ManualMainQueue::advance(std::chrono::milliseconds elapsed) {
  std::vector<runtime::Job> due;
  {
    std::lock_guard lock(mutex_);
    now_ += elapsed;
    // A job due exactly now is included: posted at 0 with a delay of 50 ms, it runs on
    // advance(50).
    const auto end = delayed_.upper_bound(now_);
    for (auto entry = delayed_.begin(); entry != end; ++entry) {
      due.push_back(std::move(entry->second));
    }
    delayed_.erase(delayed_.begin(), end);
  }
  // post takes mutex_ itself, so the due jobs are handed over only after it is released.
  for (auto& job : due) {
    post(std::move(job));
  }
  return runPending();
}

std::size_t ManualMainQueue::delayedCount() const {
  std::lock_guard lock(mutex_);
  return delayed_.size();
}

std::size_t ManualMainQueue::runPending() {
  std::size_t ran = 0;
  for (;;) {
    runtime::Job job;
    {
      std::lock_guard lock(mutex_);
      if (jobs_.empty()) {
        return ran;
      }
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Run unlocked, as the job may post to this queue.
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
    runtime::Job job;
    {
      std::unique_lock lock(mutex_);
      if (!posted_.wait_until(lock, deadline, [&] { return !jobs_.empty(); })) {
        // Looked at unlocked, as the condition may ask the queue itself.
        lock.unlock();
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
