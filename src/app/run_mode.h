#pragma once

#include <span>
#include <string>

namespace quendrix::app {

enum class RunMode { agent, app };

// Agent mode when any argument, the program path included, is exactly "--background".
RunMode chooseRunMode(std::span<const std::string> arguments);

}  // namespace quendrix::app
