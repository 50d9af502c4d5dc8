#include "supervisor/stop_decision.h"

#include <gtest/gtest.h>

namespace quendrix::supervisor {
namespace {

using runtime::Termination;
using runtime::TerminationReason;

TEST(StopDecision, OnlyUnexpectedEndsWhileRunning) {
  struct Case {
    bool running;
    Termination termination;
    bool shown;
  };
  const Case cases[] = {
      {true, {TerminationReason::exit, 0}, false},
      {true, {TerminationReason::exit, 3}, true},
      {true, {TerminationReason::exit, 255}, true},
      {true, {TerminationReason::uncaughtSignal, 9}, true},
      {true, {TerminationReason::uncaughtSignal, 15}, true},
      {true, {TerminationReason::uncaughtSignal, 0}, true},
      {false, {TerminationReason::exit, 3}, false},
      {false, {TerminationReason::uncaughtSignal, 15}, false},
      {false, {TerminationReason::exit, 0}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(showsStopMessage(c.running, c.termination), c.shown)
        << c.running << " " << static_cast<int>(c.termination.reason) << " "
        << c.termination.status;
  }
}

}  // namespace
}  // namespace quendrix::supervisor
