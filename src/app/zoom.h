#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace quendrix::app {

// The page's zoom steps in percent, as browsers have them.
inline constexpr std::array<int, 11> zoomSteps{67, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};
inline constexpr int actualSize = 100;

// The next step above or below `percent`; the largest or smallest step stays where it is. A
// value between steps goes to the neighbouring step in that direction.
int zoomedIn(int percent);
int zoomedOut(int percent);

// A stored zoom as the page may use it: only one of the steps; nothing for anything else.
std::optional<int> usableZoom(std::optional<std::int64_t> stored);

// Turns the wheel's turns, taken with the primary modifier, into zoom steps: a notch is one
// step, and the small turns of a touchpad add up to one. Turning up zooms in.
class WheelZoom {
 public:
  // Adds a turn (negative up, positive down, one per notch); the whole steps it makes, positive
  // for zooming in.
  int turn(double deltaY);

 private:
  double pending_ = 0;
};

}  // namespace quendrix::app
