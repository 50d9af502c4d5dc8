/*
 * Judges the end of the engine from its termination reason and status, for the stop message and
 * for the log.
 */
#include "supervisor/stop_decision.h"

namespace quendrix::supervisor {

bool showsStopMessage(bool applicationRunning, bool addressKnown,
                      runtime::Termination termination) {
  if (!applicationRunning) {
    return false;
  }
  if (!addressKnown) {
    return true;
  }
  return termination.reason == runtime::TerminationReason::uncaughtSignal ||
         termination.status != 0;
}

// The status is a signal number or an exit status depending on the reason, so the reason is read
// first.
std::string endDescription(runtime::Termination termination) {
  if (termination.reason == runtime::TerminationReason::uncaughtSignal) {
    return "the engine ended by signal " + std::to_string(termination.status);
  }
  return "the engine ended with status " + std::to_string(termination.status);
}

}  // namespace quendrix::supervisor
