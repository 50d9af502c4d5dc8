/*
 * Reads a comma-separated list of names and turns off the lever of each one it knows; a null list
 * leaves both levers on.
 */
#include "app/linux/startup_levers.h"

#include <string_view>

namespace quendrix::app {

StartupLevers startupLevers(const char* leversOff) {
  StartupLevers levers;
  std::string_view rest = leversOff ? leversOff : "";
  while (!rest.empty()) {
    // For "x,gl" the first round passes over "x" and leaves "gl".
    const std::size_t comma = rest.find(',');
    const std::string_view name = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (name == "interface-font") {
      levers.interfaceFont = false;
    } else if (name == "gl") {
      levers.leaveOutGl = false;
    }
  }
  return levers;
}

}  // namespace quendrix::app
