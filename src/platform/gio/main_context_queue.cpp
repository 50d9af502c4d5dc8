#include "platform/gio/main_context_queue.h"

#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <mutex>

namespace quendrix::platform::gio {

// Jobs wait in one list, drained by one idle source at a time, so that their order never
// depends on how GLib orders its sources.
struct MainContextQueue::State {
  std::mutex mutex;
  std::deque<runtime::Job> jobs;
  bool scheduled = false;
  bool closed = false;
};

namespace {

using SharedState = std::shared_ptr<MainContextQueue::State>;

struct TimedJob {
  SharedState state;
  runtime::Job job;
};

}  // namespace

MainContextQueue::MainContextQueue() : state_(std::make_shared<State>()) {}

MainContextQueue::~MainContextQueue() {
  std::deque<runtime::Job> dropped;
  {
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
    dropped.swap(state_->jobs);
  }
}

void MainContextQueue::post(runtime::Job job) {
  if (!job) {
    return;
  }
  {
    std::lock_guard lock(state_->mutex);
    if (state_->closed) {
      return;
    }
    state_->jobs.push_back(std::move(job));
    if (state_->scheduled) {
      return;
    }
    state_->scheduled = true;
  }
  // g_idle_add_full attaches to the global default context and wakes it; safe on any thread.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      +[](gpointer pointer) -> gboolean {
        auto& state = *static_cast<SharedState*>(pointer);
        std::deque<runtime::Job> batch;
        {
          std::lock_guard lock(state->mutex);
          batch.swap(state->jobs);
          state->scheduled = false;
        }
        // Jobs posted by these jobs schedule a new source and run after the whole batch.
        for (runtime::Job& job : batch) {
          job();
        }
        return G_SOURCE_REMOVE;
      },
      new SharedState(state_),
      +[](gpointer pointer) { delete static_cast<SharedState*>(pointer); });
}

void MainContextQueue::postAfter(std::chrono::milliseconds delay, runtime::Job job) {
  if (!job) {
    return;
  }
  const auto milliseconds =
      static_cast<guint>(std::clamp<std::int64_t>(delay.count(), 0, G_MAXUINT));
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, milliseconds,
      +[](gpointer pointer) -> gboolean {
        auto& timed = *static_cast<TimedJob*>(pointer);
        bool closed = false;
        {
          std::lock_guard lock(timed.state->mutex);
          closed = timed.state->closed;
        }
        if (!closed) {
          timed.job();
        }
        return G_SOURCE_REMOVE;
      },
      new TimedJob{state_, std::move(job)},
      +[](gpointer pointer) { delete static_cast<TimedJob*>(pointer); });
}

}  // namespace quendrix::platform::gio
