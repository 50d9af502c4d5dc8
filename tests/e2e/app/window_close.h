#pragma once

#include <string>

namespace quendrix::e2e {

// Asks the window to close, as the window manager's close button does (WM_DELETE_WINDOW).
bool askToClose(const std::string& display, unsigned long window);

}  // namespace quendrix::e2e
