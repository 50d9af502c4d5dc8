/*
 * Answers a crash with a reload unless one was granted less than 30 s before; a refusal leaves
 * lastReload_ as it was.
 */
#include "app/page_recovery.h"

namespace quendrix::app {

PageRecovery::Response PageRecovery::crashed(Clock::time_point now) {
  if (lastReload_ && now - *lastReload_ < automaticReloadWindow) {
    return Response::keepStatusPage;
  }
  lastReload_ = now;
  return Response::reload;
}

}  // namespace quendrix::app
