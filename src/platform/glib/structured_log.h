#pragma once

#include <filesystem>
#include <memory>

#include "platform/shell_log.h"

namespace quendrix::platform::glib {

// The shell's log lines on the systemd journal when the session has one (its native protocol,
// one datagram a line, each tagged with its source), on standard error otherwise; neither ever
// waits.
std::unique_ptr<LogSink> makeStructuredLog();
// The same on another descriptor in place of standard error and another journal socket.
std::unique_ptr<LogSink> makeStructuredLog(int errorDescriptor,
                                           const std::filesystem::path& journalSocket);

}  // namespace quendrix::platform::glib
