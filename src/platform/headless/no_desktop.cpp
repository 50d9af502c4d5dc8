#include "platform/desktop.h"

namespace quendrix::platform {

// Built without the desktop port (the ThreadSanitizer build): there is no window to show.
int runDesktopApplication(std::span<const std::string>) {
  return 1;
}

}  // namespace quendrix::platform
