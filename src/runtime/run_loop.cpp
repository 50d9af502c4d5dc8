/*
 * Holds posted and delayed jobs under one mutex and runs them in turn on the thread inside
 * runUntil. A delayed job joins the back of the posted ones once due, so it may run later than its
 * time.
 */
#include "runtime/run_loop.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace quendrix::runtime {

using Clock = std::chrono::steady_clock;

struct RunLoop::State {
  std::mutex mutex;
  std::condition_variable posted;
  std::deque<Job> jobs;
  std::multimap<Clock::time_point, Job> delayed;  // equal times keep the order they came in

  // Moves the delayed jobs that are due behind the posted ones.
  void takeDue(Clock::time_point now) {
    // Takes a job due exactly at `now` too.
    const auto end = delayed.upper_bound(now);
    for (auto entry = delayed.begin(); entry != end; ++entry) {
      jobs.push_back(std::move(entry->second));
    }
    delayed.erase(delayed.begin(), end);
  }
};

RunLoop::RunLoop() : state_(std::make_unique<State>()) {}
RunLoop::~RunLoop() = default;

void RunLoop::post(Job job) {
  {
    std::lock_guard lock(state_->mutex);
    state_->jobs.push_back(std::move(job));
  }
  state_->posted.notify_one();
}

void RunLoop::postAfter(std::chrono::milliseconds delay, Job job) {
  {
    std::lock_guard lock(state_->mutex);
    state_->delayed.emplace(Clock::now() + delay, std::move(job));
  }
  // Wakes the loop to work out its sleep again, as this job may fall due sooner.
  state_->posted.notify_one();
}

void RunLoop::runUntil(Clock::time_point deadline) {
  std::unique_lock lock(state_->mutex);
  for (;;) {
    state_->takeDue(Clock::now());
    if (state_->jobs.empty()) {
      const auto wake =
          state_->delayed.empty() ? deadline : std::min(deadline, state_->delayed.begin()->first);
      // Tested only when no job is ready, so a deadline already past still lets queued jobs run
      // first.
      if (Clock::now() >= deadline) {
        return;
      }
      state_->posted.wait_until(lock, wake);
      continue;
    }
    Job job = std::move(state_->jobs.front());
    state_->jobs.pop_front();
    // The job may post to this loop, which takes the same mutex.
    lock.unlock();
    job();
    lock.lock();
  }
}

}  // namespace quendrix::runtime
