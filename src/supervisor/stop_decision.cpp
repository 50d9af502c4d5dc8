#include "supervisor/stop_decision.h"

namespace quendrix::supervisor {

bool showsStopMessage(bool applicationRunning, platform::Termination termination) {
  if (!applicationRunning) {
    return false;
  }
  return termination.reason == platform::TerminationReason::uncaughtSignal ||
         termination.status != 0;
}

}  // namespace quendrix::supervisor
