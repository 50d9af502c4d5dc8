#pragma once

#include <gio/gio.h>

namespace quendrix::platform::gio {

// Gives up the application's name on the session bus, so that a start from now on becomes the
// new instance instead of handing its links to this one, which is going. Waits briefly for the
// bus to confirm; nothing when this process is not the instance or has no bus.
void releaseApplicationName(GApplication* application);

}  // namespace quendrix::platform::gio
