/*
 * Moves a zoom percentage along the ascending `zoomSteps` by binary search, and gathers wheel
 * turns into whole steps.
 */
#include "app/zoom.h"

#include <algorithm>
#include <cmath>

namespace quendrix::app {

int zoomedIn(int percent) {
  const auto next = std::ranges::upper_bound(zoomSteps, percent);
  return next != zoomSteps.end() ? *next : zoomSteps.back();
}

int zoomedOut(int percent) {
  // Finds the first step not below `percent`, so the one before it is strictly smaller: 105 finds
  // 110 and gives 100.
  const auto below = std::ranges::lower_bound(zoomSteps, percent);
  return below != zoomSteps.begin() ? *(below - 1) : zoomSteps.front();
}

std::optional<int> usableZoom(std::optional<std::int64_t> stored) {
  if (stored && std::ranges::find(zoomSteps, *stored) != zoomSteps.end()) {
    return static_cast<int>(*stored);
  }
  return std::nullopt;
}

int WheelZoom::turn(double deltaY) {
  if (!std::isfinite(deltaY)) {
    return 0;
  }
  pending_ -= deltaY;
  // A change of direction starts afresh.
  if ((pending_ > 0) != (-deltaY > 0)) {
    pending_ = -deltaY;
  }
  // Turns such as 0.1 do not add up exactly.
  const double steps = std::trunc(pending_ + (pending_ > 0 ? 1e-9 : -1e-9));
  // The fraction waits for the next turn: -0.6 twice makes 1.2, so one step with 0.2 left.
  pending_ -= steps;
  return static_cast<int>(std::clamp(steps, -10.0, 10.0));
}

}  // namespace quendrix::app
