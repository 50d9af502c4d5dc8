#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace quendrix::platform {

using Job = std::function<void()>;

// Runs posted jobs one at a time, in order, on the main thread.
class MainQueue {
 public:
  virtual ~MainQueue() = default;
  virtual void post(Job job) = 0;
};

// A thread of its own that runs jobs one at a time in submission order. Destroying the queue
// drops jobs that have not started; it waits for a running job unless that job is the one
// destroying it.
class SerialQueue {
 public:
  explicit SerialQueue(std::string label);
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  void async(Job job);
  // Returns once the job has run; on an idle queue it runs on the calling thread, still one
  // job at a time with the rest. Never call it from a job of the same queue.
  void sync(Job job);
  const std::string& label() const { return label_; }

 private:
  struct State;
  std::string label_;
  std::shared_ptr<State> state_;
};

// The main queue of agent mode: jobs posted from any thread run inside runUntil on the thread
// that calls it. No toolkit is involved.
class RunLoop final : public MainQueue {
 public:
  RunLoop();
  ~RunLoop() override;
  void post(Job job) override;
  // Runs posted jobs until the deadline has passed, then returns.
  void runUntil(std::chrono::steady_clock::time_point deadline);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quendrix::platform
