#include "app/full_screen.h"

namespace quendrix::app {

void FullScreen::toggle() {
  if (!surface_->window) {
    return;
  }
  // The window's own state decides, since the page may have made it full screen.
  const auto reading = surface_->window->currentFrame();
  if (!reading) {
    return;
  }
  surface_->window->setFullScreen(!reading->fullScreen);
}

}  // namespace quendrix::app
