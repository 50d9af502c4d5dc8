#pragma once

#include <memory>

#include "platform/shell_log.h"

namespace quendrix::platform::glib {

// The shell's log on GLib's structured writer: the systemd journal when the session has one,
// standard error otherwise, each line tagged with its source.
std::shared_ptr<ShellLog> makeStructuredLog();

}  // namespace quendrix::platform::glib
