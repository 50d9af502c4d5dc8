/*
 * Checks the zoom steps, which stored values are accepted, and how wheel turns become steps.
 * WheelZoom keeps the unfinished part of a turn between calls, so the order of its calls matters.
 */
#include "app/zoom.h"

#include <gtest/gtest.h>

namespace quendrix::app {
namespace {

// Values outside the range go to the nearest end whichever way they are stepped: 10 gives 67 and
// 1000 gives 300.
TEST(Zoom, StepsUpAndDownAndStopsAtTheEnds) {
  struct Case {
    int from;
    int in;
    int out;
  } cases[] = {
      {100, 110, 90},  {67, 80, 67},     {300, 300, 250},
      {125, 150, 110}, {101, 110, 100},  // between steps: to the neighbours
      {10, 67, 67},    {1000, 300, 300},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zoomedIn(c.from), c.in) << c.from;
    EXPECT_EQ(zoomedOut(c.from), c.out) << c.from;
  }
  int percent = actualSize;
  for (int i = 0; i < 20; ++i) {
    percent = zoomedIn(percent);
  }
  EXPECT_EQ(percent, 300);
}

TEST(Zoom, OnlyAStepIsTakenFromTheStore) {
  EXPECT_EQ(usableZoom(125), 125);
  EXPECT_EQ(usableZoom(67), 67);
  EXPECT_EQ(usableZoom(std::nullopt), std::nullopt);
  // The last value needs more than 32 bits. Narrowed to an int before the check, it would turn
  // into 0.
  for (const std::int64_t bad : {0L, -100L, 99L, 301L, 1L << 40}) {
    EXPECT_EQ(usableZoom(bad), std::nullopt) << bad;
  }
}

TEST(Zoom, WheelNotchesAreStepsAndSmallTurnsAddUp) {
  WheelZoom wheel;
  EXPECT_EQ(wheel.turn(-1), 1);
  EXPECT_EQ(wheel.turn(1), -1);
  EXPECT_EQ(wheel.turn(-0.4), 0);
  EXPECT_EQ(wheel.turn(-0.4), 0);
  // Three turns of 0.4 make 1.2, which completes one step.
  EXPECT_EQ(wheel.turn(-0.4), 1);
  EXPECT_EQ(wheel.turn(0.6), 0);  // the other way starts afresh
  EXPECT_EQ(wheel.turn(0.6), -1);
  EXPECT_EQ(wheel.turn(-3), 3);
  // A single turn is capped at ten steps, which also keeps a huge value from overflowing the
  // integer.
  EXPECT_EQ(wheel.turn(1e300), -10);
  EXPECT_EQ(wheel.turn(std::numeric_limits<double>::quiet_NaN()), 0);
}

}  // namespace
}  // namespace quendrix::app
