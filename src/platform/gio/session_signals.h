#pragma once

#include <glib.h>

#include <functional>
#include <vector>

namespace quendrix::platform::gio {

// Runs `request` on the main context whenever the process is asked to end: SIGTERM (logout),
// SIGINT (a terminal's interrupt) and SIGHUP. Every listener hears each request. The
// sources, for a caller that listens only for a while.
std::vector<guint> onSessionEndRequest(std::function<void()> request);

}  // namespace quendrix::platform::gio
