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

}  // namespace quendrix::supervisor
