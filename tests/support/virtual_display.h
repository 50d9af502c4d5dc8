#pragma once

#include <string>
#include <vector>

namespace quendrix::testing {

// Xvfb's arguments for a display of a test's own, on a free number that it writes to its
// standard output once it accepts clients. Without -noreset the server resets whenever its last
// client leaves, and drops whoever connects in that moment: a probe such as xdotool that comes
// and goes before the shell has connected would make the shell find no display.
inline std::vector<std::string> virtualDisplayArguments() {
  return {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"};
}

}  // namespace quendrix::testing
