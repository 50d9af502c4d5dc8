#include "platform/linux/desktop.h"

namespace quendrix::platform {

// Built without the desktop port (the ThreadSanitizer build): there is no window to show.
std::unique_ptr<Desktop> makeDesktop() {
  return nullptr;
}

}  // namespace quendrix::platform
