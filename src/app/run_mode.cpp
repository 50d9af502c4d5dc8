/*
 * Looks for one exact match, so "--background=1" or an empty list gives app mode.
 */
#include "app/run_mode.h"

#include <algorithm>

namespace quendrix::app {

RunMode chooseRunMode(std::span<const std::string> arguments) {
  return std::ranges::find(arguments, "--background") != arguments.end() ? RunMode::agent
                                                                         : RunMode::app;
}

}  // namespace quendrix::app
