#include "runtime/end_signals.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <unistd.h>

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

// The kernel's signal set: 64 signals.
constexpr unsigned long kernelSignalSetSize = 8;

}  // namespace

void holdEndSignals() {
  const sigset_t set = endSignals();
  // The system call itself: this runs before the C library's and the sanitizers' own set-up
  // is known to be done, and there is only the one thread to mask.
  ::syscall(SYS_rt_sigprocmask, SIG_BLOCK, &set, nullptr, kernelSignalSetSize);
}

bool takeEndSignal() {
  const sigset_t set = endSignals();
  // With a zero timeout sigtimedwait returns at once, -1 when nothing is pending.
  const timespec now{0, 0};
  return ::sigtimedwait(&set, nullptr, &now) > 0;
}

int endSignalDescriptor() {
  static const int descriptor = [] {
    const sigset_t set = endSignals();
    return ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  }();
  return descriptor;
}

}  // namespace quendrix::runtime
