#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/shell_log.h"

namespace quendrix::testing {

// Keeps what reaches the log, from any thread: "engine: LINE" and "shell: MESSAGE".
class FakeShellLog final : public platform::ShellLog {
 public:
  void engineLine(std::string_view line) override { add("engine: " + std::string(line)); }
  void shellFailure(std::string_view message) override { add("shell: " + std::string(message)); }

  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  void add(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }

  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace quendrix::testing
