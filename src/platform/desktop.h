#pragma once

#include <span>
#include <string>

namespace quendrix::platform {

// App mode: runs the desktop application loop with the shell's delegate until it quits.
// Returns the exit status.
int runDesktopApplication(std::span<const std::string> arguments);

}  // namespace quendrix::platform
