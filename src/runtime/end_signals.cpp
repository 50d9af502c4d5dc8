/*
 * Blocks the signals in the thread's mask and later polls for a pending one; both steps build the
 * same set.
 */
#include "runtime/end_signals.h"

#include <pthread.h>
#include <signal.h>

#include <ctime>

namespace quendrix::runtime {

namespace {

sigset_t endSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

void holdEndSignals() {
  const sigset_t set = endSignals();
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool takeEndSignal() {
  const sigset_t set = endSignals();
  // With a zero timeout sigtimedwait returns at once, -1 when nothing is pending.
  const timespec now{0, 0};
  return ::sigtimedwait(&set, nullptr, &now) > 0;
}

}  // namespace quendrix::runtime
