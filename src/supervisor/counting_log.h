#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/shell_log.h"

namespace quendrix::supervisor {

// The shell's log on a sink that never waits: a line the sink cannot take at once is left out
// and counted, and once writing works again, right after the first line that goes out, one
// line of the shell's, leftOutLine(), tells how many were left out. Any thread.
class CountingLog final : public platform::ShellLog {
 public:
  explicit CountingLog(std::unique_ptr<platform::LogSink> sink) : sink_(std::move(sink)) {}

  void engineLine(std::string_view line) override {
    write(platform::LogSink::Source::engine, line);
  }
  void shellFailure(std::string_view message) override {
    write(platform::LogSink::Source::shell, message);
  }

 private:
  void write(platform::LogSink::Source source, std::string_view line);

  const std::unique_ptr<platform::LogSink> sink_;
  std::atomic<std::size_t> leftOut_ = 0;
};

}  // namespace quendrix::supervisor
