#include "platform/desktop.h"

namespace quendrix::platform {

// Replaced by the GTK application.
int runDesktopApplication(std::span<const std::string>) { return 1; }

}  // namespace quendrix::platform
