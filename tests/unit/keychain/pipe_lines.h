#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/pipe.h"

namespace quendrix::testing {

inline std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t feed = text.find('\n'); feed != std::string::npos;
       feed = text.find('\n', start)) {
    lines.push_back(text.substr(start, feed - start));
    start = feed + 1;
  }
  if (start < text.size()) {
    lines.push_back(text.substr(start) + "<no line feed>");
  }
  return lines;
}

// The bytes that can be read from the end right now, without waiting, as lines.
inline std::vector<std::string> readAvailableLines(runtime::ReadEnd& end) {
  const int fd = end.fd();
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::string text;
  char block[65536];
  for (;;) {
    const ssize_t count = ::read(fd, block, sizeof block);
    if (count <= 0) {
      break;
    }
    text.append(block, size_t(count));
  }
  return splitLines(text);
}

// Collects what arrives on a read end, on its reader thread, and lets a test wait for it.
class LineCollector {
 public:
  explicit LineCollector(runtime::ReadEnd& end) {
    end.setReadabilityHandler([state = state_](std::span<const std::byte> chunk) {
      std::lock_guard lock(state->mutex);
      if (chunk.empty()) {
        state->ended = true;
      } else {
        state->text.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
      }
      state->changed.notify_all();
    });
  }

  // The complete lines so far, once there are at least `count` of them or the time is up.
  std::vector<std::string> waitForLines(
      std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait_for(lock, timeout,
                             [&] { return state_->ended || completeLines(state_->text) >= count; });
    return splitLines(state_->text);
  }

  // Everything, once the writing end has closed or the time is up.
  std::vector<std::string> waitForEnd(
      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait_for(lock, timeout, [&] { return state_->ended; });
    return splitLines(state_->text);
  }

  bool ended() const {
    std::lock_guard lock(state_->mutex);
    return state_->ended;
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::string text;
    bool ended = false;
  };

  static std::size_t completeLines(const std::string& text) {
    std::size_t count = 0;
    for (char byte : text) {
      count += byte == '\n';
    }
    return count;
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace quendrix::testing
