#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace quendrix::e2e {

// What a window manager does for full screen, on a bare X server that has none: it announces
// that it supports the full-screen state, and on a window's request to enter or leave it sets
// the window's state and gives it the whole screen or its earlier place. Runs on a thread of
// its own, with its own connection, while the object lives.
class FullScreenManager {
 public:
  explicit FullScreenManager(const std::string& display);
  ~FullScreenManager();
  FullScreenManager(const FullScreenManager&) = delete;
  FullScreenManager& operator=(const FullScreenManager&) = delete;

  bool running() const { return started_; }

 private:
  void run(void* display);

  std::atomic<bool> stop_{false};
  bool started_ = false;
  std::thread thread_;
};

}  // namespace quendrix::e2e
