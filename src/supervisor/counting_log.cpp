#include "supervisor/counting_log.h"

#include "supervisor/engine_diagnostics.h"

namespace quendrix::supervisor {

void CountingLog::write(platform::LogSink::Source source, std::string_view line) {
  if (!sink_->write(source, line)) {
    ++leftOut_;
    return;
  }
  // Told once a line has gone out again, so that a sink with room for a short line only never
  // takes a run of notes. Taken at once, so that two threads never tell the same lines twice.
  if (const std::size_t leftOut = leftOut_.exchange(0)) {
    if (!sink_->write(platform::LogSink::Source::shell, leftOutLine(leftOut))) {
      leftOut_ += leftOut;
    }
  }
}

}  // namespace quendrix::supervisor
