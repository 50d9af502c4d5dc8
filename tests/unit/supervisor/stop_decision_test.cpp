/*
 * Checks the decision whether the end of the engine is shown to the user, made from three inputs:
 * whether the application is running, whether the address is known, and how the process ended.
 */
#include "supervisor/stop_decision.h"

#include <gtest/gtest.h>

namespace quendrix::supervisor {
namespace {

using runtime::Termination;
using runtime::TerminationReason;

TEST(StopDecision, UnexpectedEndsAndEveryEndBeforeTheAddressWhileRunning) {
  struct Case {
    bool running;
    bool addressKnown;
    Termination termination;
    bool shown;
  };
  // Once the application is not running, nothing is shown. While it runs with a known address,
  // only exit status 0 is silent; the reason counts as well as the status, so a signal with status
  // 0 is still shown.
  const Case cases[] = {
      {true, true, {TerminationReason::exit, 0}, false},
      {true, true, {TerminationReason::exit, 3}, true},
      {true, true, {TerminationReason::exit, 255}, true},
      {true, true, {TerminationReason::uncaughtSignal, 9}, true},
      {true, true, {TerminationReason::uncaughtSignal, 15}, true},
      {true, true, {TerminationReason::uncaughtSignal, 0}, true},
      // Before the address, a clean exit leaves nothing to wait for either.
      {true, false, {TerminationReason::exit, 0}, true},
      {true, false, {TerminationReason::exit, 3}, true},
      {true, false, {TerminationReason::uncaughtSignal, 9}, true},
      {false, true, {TerminationReason::exit, 3}, false},
      {false, true, {TerminationReason::uncaughtSignal, 15}, false},
      {false, false, {TerminationReason::exit, 0}, false},
      {false, false, {TerminationReason::uncaughtSignal, 9}, false},
  };
  for (const auto& c : cases) {
    // The rows have no names, so a failure prints their inputs.
    EXPECT_EQ(showsStopMessage(c.running, c.addressKnown, c.termination), c.shown)
        << c.running << " " << c.addressKnown << " " << static_cast<int>(c.termination.reason)
        << " " << c.termination.status;
  }
}

}  // namespace
}  // namespace quendrix::supervisor
