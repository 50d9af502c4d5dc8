#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace quendrix::testing {

// Asks every 50 ms until the condition holds; false once `limit` has passed first.
inline bool pollUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

}  // namespace quendrix::testing
