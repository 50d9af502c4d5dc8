#pragma once

#include <functional>

namespace quendrix::platform::gtk {

// Runs `request` on the main context whenever the process is asked to end: SIGTERM (logout),
// SIGINT (a terminal's interrupt) and SIGHUP.
void onSessionEndRequest(std::function<void()> request);

}  // namespace quendrix::platform::gtk
