/*
 * Sends each log message to the systemd journal, falling back to standard error when the journal
 * socket was not writable at construction or a journal write fails. Both public methods go through
 * write, differing in source tag and priority.
 */
#include "platform/glib/structured_log.h"

#include <glib.h>
#include <unistd.h>

#include <string>

namespace quendrix::platform::glib {

namespace {

constexpr const char* journalSocket = "/run/systemd/journal/socket";

class StructuredLog final : public ShellLog {
 public:
  // Probed once per object, so a journal socket that appears later is not used.
  StructuredLog() : journal_(::access(journalSocket, W_OK) == 0) {}

  void engineLine(std::string_view line) override { write("engine", "6", line); }
  void shellFailure(std::string_view message) override { write("shell", "4", message); }

 private:
  void write(const char* source, const char* priority, std::string_view text) {
    // The copy adds the terminating null that the -1 lengths below rely on, which a string_view
    // need not have.
    const std::string message(text);
    if (journal_) {
      const GLogField fields[] = {
          {"MESSAGE", message.c_str(), -1},
          {"PRIORITY", priority, -1},
          {"SYSLOG_IDENTIFIER", "quendrix", -1},
          {"QUENDRIX_SOURCE", source, -1},
      };
      if (g_log_writer_journald(G_LOG_LEVEL_MESSAGE, fields, G_N_ELEMENTS(fields), nullptr) ==
          G_LOG_WRITER_HANDLED) {
        return;
      }
    }
    // One write, so that lines from two threads never mix.
    const std::string line = std::string("quendrix: ") + source + ": " + message + "\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
  }

  const bool journal_;
};

}  // namespace

std::shared_ptr<ShellLog> makeStructuredLog() {
  return std::make_shared<StructuredLog>();
}

}  // namespace quendrix::platform::glib
