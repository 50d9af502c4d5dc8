#pragma once

#include <string>
#include <vector>

#include "runtime/process.h"

namespace quendrix::e2e {

using runtime::Environment;

// Key presses as a user makes them, through the X server's test extension (xdotool): they go
// to the window that has the input focus.
class Keyboard {
 public:
  explicit Keyboard(Environment environment) : environment_(std::move(environment)) {}

  // Gives the window the input focus, as a click on it would.
  bool focus(unsigned long window);
  // Presses each key in turn; a key is a keysym with modifiers, as in "ctrl+r" or "shift+Tab".
  bool press(const std::vector<std::string>& keys);
  bool press(const std::string& key, int times = 1);
  // Types the text, characters outside the keyboard map included.
  bool type(const std::string& text);
  // Clicks the first pointer button at a point of the window, in its own coordinates.
  bool click(unsigned long window, int x, int y);

 private:
  Environment environment_;
};

}  // namespace quendrix::e2e
