#pragma once

#include <string_view>

namespace quendrix::platform {

// The shell's log: the session's journal where it has one, standard error otherwise. What
// arrives is one line, bounded and free of secrets; any thread may write.
class ShellLog {
 public:
  virtual ~ShellLog() = default;
  // A diagnostic line of the engine, tagged as the engine's.
  virtual void engineLine(std::string_view line) = 0;
  // A failure of the shell's own.
  virtual void shellFailure(std::string_view message) = 0;
};

// Where the shell's log lines go. A line goes out whole at once, or not at all: writing never
// waits, not for a reader that does not read nor for a journal that is behind. Any thread.
class LogSink {
 public:
  enum class Source { engine, shell };
  virtual ~LogSink() = default;
  // Whether the line went out now.
  virtual bool write(Source source, std::string_view line) = 0;
};

}  // namespace quendrix::platform
