#include <condition_variable>
#include <deque>
#include <mutex>

#include "runtime/run_loop.h"

namespace quendrix::runtime {

struct RunLoop::State {
  std::mutex mutex;
  std::condition_variable posted;
  std::deque<Job> jobs;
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

void RunLoop::runUntil(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(state_->mutex);
  for (;;) {
    if (!state_->posted.wait_until(lock, deadline, [&] { return !state_->jobs.empty(); }))
      return;
    Job job = std::move(state_->jobs.front());
    state_->jobs.pop_front();
    lock.unlock();
    job();
    lock.lock();
  }
}

}  // namespace quendrix::runtime
