#pragma once

#include <memory>

#include "runtime/main_queue.h"

namespace quendrix::platform::gio {

// The main queue of app mode: jobs posted from any thread run on the GLib main context, one at
// a time and in the order they were posted.
class MainContextQueue final : public runtime::MainQueue {
 public:
  MainContextQueue();
  ~MainContextQueue() override;
  MainContextQueue(const MainContextQueue&) = delete;
  MainContextQueue& operator=(const MainContextQueue&) = delete;

  void post(runtime::Job job) override;
  void postAfter(std::chrono::milliseconds delay, runtime::Job job) override;

  struct State;  // defined with the code, which its callbacks share

 private:
  std::shared_ptr<State> state_;
};

}  // namespace quendrix::platform::gio
