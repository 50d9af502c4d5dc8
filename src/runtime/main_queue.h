#pragma once

#include <chrono>
#include <functional>

namespace quendrix::runtime {

using Job = std::function<void()>;

// Runs posted jobs one at a time, in order, on the main thread.
class MainQueue {
 public:
  virtual ~MainQueue() = default;
  virtual void post(Job job) = 0;
  // Runs the job on the main thread once the delay has passed; not before, maybe later.
  virtual void postAfter(std::chrono::milliseconds delay, Job job) = 0;
};

}  // namespace quendrix::runtime
