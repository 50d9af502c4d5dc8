#include "supervisor/stop_decision.h"

namespace quendrix::supervisor {

bool showsStopMessage(bool applicationRunning, runtime::Termination termination) {
  if (!applicationRunning) {
    return false;
  }
  return termination.reason == runtime::TerminationReason::uncaughtSignal ||
         termination.status != 0;
}

}  // namespace quendrix::supervisor
