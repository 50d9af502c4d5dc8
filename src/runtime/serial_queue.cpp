#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "runtime/serial_queue.h"

namespace quendrix::runtime {

struct SerialQueue::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Job> jobs;
  bool stopping = false;
  bool busy = false;  // a job is running
  std::thread thread;

  static void loop(const std::shared_ptr<State>& self) {
    std::unique_lock lock(self->mutex);
    for (;;) {
      // A job run inline by sync() holds the queue as busy; the thread waits for it.
      self->wake.wait(lock, [&] { return self->stopping || (!self->jobs.empty() && !self->busy); });
      if (self->stopping) {
        return;
      }
      Job job = std::move(self->jobs.front());
      self->jobs.pop_front();
      self->busy = true;
      lock.unlock();
      job();
      job = nullptr;  // what the job held goes now, before the next one starts
      lock.lock();
      self->busy = false;
    }
  }
};

SerialQueue::SerialQueue(std::string label)
    : label_(std::move(label)), state_(std::make_shared<State>()) {
  state_->thread = std::thread([self = state_, name = label_.substr(0, 15)] {
    ::pthread_setname_np(::pthread_self(), name.c_str());
    State::loop(self);
  });
}

SerialQueue::~SerialQueue() {
  std::deque<Job> dropped;
  bool wait;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    dropped.swap(state_->jobs);
    // A running job finishes on its own; only an idle thread is waited for.
    wait = !state_->busy && state_->thread.get_id() != std::this_thread::get_id();
  }
  state_->wake.notify_all();
  if (wait) {
    state_->thread.join();
  } else {
    state_->thread.detach();
  }
}

void SerialQueue::async(Job job) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->stopping) {
      return;
    }
    state_->jobs.push_back(std::move(job));
  }
  state_->wake.notify_all();
}

namespace {

// Marks a synchronous job finished when the queue lets go of it: after it ran, or when the
// queue dropped it unrun, so that a caller never waits forever.
struct Completion {
  std::mutex mutex;
  std::condition_variable signal;
  bool done = false;
};

struct CompletionGuard {
  explicit CompletionGuard(std::shared_ptr<Completion> c) : completion(std::move(c)) {}
  CompletionGuard(const CompletionGuard&) = delete;
  CompletionGuard& operator=(const CompletionGuard&) = delete;
  ~CompletionGuard() {
    std::lock_guard lock(completion->mutex);
    completion->done = true;
    completion->signal.notify_all();
  }
  std::shared_ptr<Completion> completion;
};

}  // namespace

void SerialQueue::sync(Job job) {
  {
    std::unique_lock lock(state_->mutex);
    if (state_->stopping) {
      return;
    }
    if (!state_->busy && state_->jobs.empty()) {
      // Idle: run the job on the calling thread, holding the queue as busy so that nothing
      // else runs meanwhile. This spares two thread wake-ups per call.
      state_->busy = true;
      lock.unlock();
      struct Release {
        State& state;
        ~Release() {
          std::lock_guard lock(state.mutex);
          state.busy = false;
          // Only jobs that arrived meanwhile need the thread; waking it for nothing costs
          // more than the job.
          if (!state.jobs.empty()) {
            state.wake.notify_all();
          }
        }
      } release{*state_};
      job();
      return;
    }
  }
  auto completion = std::make_shared<Completion>();
  {
    auto guard = std::make_shared<CompletionGuard>(completion);
    std::lock_guard lock(state_->mutex);
    if (state_->stopping) {
      return;
    }
    state_->jobs.push_back([&job, guard = std::move(guard)] { job(); });
  }
  state_->wake.notify_all();
  std::unique_lock lock(completion->mutex);
  completion->signal.wait(lock, [&] { return completion->done; });
}

}  // namespace quendrix::runtime
