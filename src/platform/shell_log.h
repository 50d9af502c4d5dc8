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

}  // namespace quendrix::platform
