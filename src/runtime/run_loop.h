#pragma once

#include <chrono>
#include <memory>

#include "runtime/main_queue.h"

namespace quendrix::runtime {

// The main queue of agent mode: jobs posted from any thread run inside runUntil on the thread
// that calls it. No toolkit is involved.
class RunLoop final : public MainQueue {
 public:
  RunLoop();
  ~RunLoop() override;
  void post(Job job) override;
  void postAfter(std::chrono::milliseconds delay, Job job) override;
  // Runs posted jobs, and delayed ones as they fall due, until the deadline has passed.
  void runUntil(std::chrono::steady_clock::time_point deadline);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quendrix::runtime
