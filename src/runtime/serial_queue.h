#pragma once

#include <memory>
#include <string>

#include "runtime/main_queue.h"

namespace quendrix::runtime {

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

}  // namespace quendrix::runtime
