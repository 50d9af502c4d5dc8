#include "tests/e2e/app/keyboard.h"

#include <algorithm>

#include "tests/support/child_process.h"

namespace quendrix::e2e {

using testing::runTool;

namespace {

// The page's script runs in another process; a short gap lets each key take effect before the
// next, as it does when a person types.
constexpr const char* keyDelayMilliseconds = "60";

}  // namespace

bool Keyboard::focus(unsigned long window) {
  return runTool("xdotool", {"windowfocus", "--sync", std::to_string(window)}, environment_)
             .exitStatus == 0;
}

bool Keyboard::press(const std::vector<std::string>& keys) {
  if (keys.empty()) {
    return true;
  }
  std::vector<std::string> arguments{"key", "--delay", keyDelayMilliseconds};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  return runTool("xdotool", arguments, environment_).exitStatus == 0;
}

bool Keyboard::press(const std::string& key, int times) {
  return press(std::vector<std::string>(static_cast<std::size_t>(std::max(times, 0)), key));
}

bool Keyboard::type(const std::string& text) {
  return runTool("xdotool", {"type", "--delay", keyDelayMilliseconds, "--", text}, environment_)
             .exitStatus == 0;
}

bool Keyboard::click(unsigned long window, int x, int y) {
  return runTool("xdotool",
                 {"mousemove", "--sync", "--window", std::to_string(window), std::to_string(x),
                  std::to_string(y), "click", "1"},
                 environment_)
             .exitStatus == 0;
}

}  // namespace quendrix::e2e
