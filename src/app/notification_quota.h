#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace quendrix::app {

// How many notifications the page may put on the desktop: a few in any minute, replacements
// included. A notification asks for a person's attention, and one that comes every few seconds
// is more than anyone reads; a page that goes on past its share is not heard until the minute
// since the earliest of them has gone by.
class NotificationQuota {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t perMinute = 5;
  static constexpr Clock::duration window = std::chrono::minutes(1);

  // Whether one more may be shown now; if so, it is counted.
  bool take(Clock::time_point now);

 private:
  std::deque<Clock::time_point> shown_;  // within the last window
};

}  // namespace quendrix::app
