#pragma once

#include <span>
#include <string>

namespace quendrix::app {

// App mode: becomes the session's instance (or hands the links to it), then runs the window
// with the engine until the application ends. Returns the exit status.
int runAppMode(std::span<const std::string> arguments);

}  // namespace quendrix::app
