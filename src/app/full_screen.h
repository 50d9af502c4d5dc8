#pragma once

#include <memory>

#include "app/surface.h"

namespace quendrix::app {

// Full screen as the user asks for it (View > Full Screen, F11): the window fills the screen, or
// leaves it when it already does, whoever made it full screen. A page's own request is carried
// out by the web view on the same window, and Escape leaves it there. While the window is full
// screen the frame autosave keeps the normal frame.
class FullScreen {
 public:
  explicit FullScreen(std::shared_ptr<const Surface> surface) : surface_(std::move(surface)) {}

  void toggle();

 private:
  const std::shared_ptr<const Surface> surface_;
};

}  // namespace quendrix::app
