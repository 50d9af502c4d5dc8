#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <functional>

namespace quendrix::desktop_test {

// Runs the main context until the condition holds or the time is up; returns the condition.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    g_main_context_iteration(nullptr, FALSE);
    if (!g_main_context_pending(nullptr)) {
      g_usleep(2000);
    }
  }
  return true;
}

inline void spinFor(std::chrono::milliseconds duration) {
  waitUntil([] { return false; }, duration);
}

}  // namespace quendrix::desktop_test
