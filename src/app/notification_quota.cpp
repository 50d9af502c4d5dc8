#include "app/notification_quota.h"

namespace quendrix::app {

bool NotificationQuota::take(Clock::time_point now) {
  while (!shown_.empty() && now - shown_.front() >= window) {
    shown_.pop_front();
  }
  if (shown_.size() >= perMinute) {
    return false;
  }
  shown_.push_back(now);
  return true;
}

}  // namespace quendrix::app
