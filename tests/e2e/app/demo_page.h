#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/app/keyboard.h"

namespace quendrix::e2e {

// Drives the demo engine's page from the keyboard, as a user without a mouse would: Tab and
// Shift+Tab walk its focus order (the five view tabs, the three appearance buttons, then what
// the view shown holds) and Return presses what has the focus. It follows the focus itself, so
// every key sequence starts from a known place.
class DemoPage {
 public:
  DemoPage(Keyboard& keyboard, unsigned long window) : keyboard_(keyboard), window_(window) {}

  // The page has just been loaded: nothing has the focus and the overview shows.
  void loaded();
  // Moves the focus to the element with this id.
  bool focus(const std::string& id);
  // Moves the focus to it and presses Return.
  bool activate(const std::string& id);
  // Presses the tab of this view; the focus stays on the tab.
  bool show(const std::string& view);
  const std::string& view() const { return view_; }

 private:
  std::vector<std::string> order() const;

  Keyboard& keyboard_;
  unsigned long window_;
  std::string view_ = "overview";
  std::optional<std::size_t> focused_;
};

}  // namespace quendrix::e2e
