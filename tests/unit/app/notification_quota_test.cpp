#include <gtest/gtest.h>

#include "app/notification_quota.h"

namespace quendrix::app {
namespace {

using namespace std::chrono_literals;

TEST(NotificationQuota, AFewInAnyMinute) {
  NotificationQuota quota;
  const NotificationQuota::Clock::time_point start{};
  std::size_t shown = 0;
  for (int i = 0; i < 10000; ++i) {
    shown += quota.take(start + 1ms * i) ? 1 : 0;
  }
  EXPECT_EQ(shown, NotificationQuota::perMinute) << "in a loop";
  EXPECT_FALSE(quota.take(start + 59s));
  // A minute after the first, one more; a minute after the last, all of them again.
  EXPECT_TRUE(quota.take(start + 60s));
  EXPECT_FALSE(quota.take(start + 60s));
  for (std::size_t i = 0; i < NotificationQuota::perMinute; ++i) {
    EXPECT_TRUE(quota.take(start + 121s)) << i;
  }
  EXPECT_FALSE(quota.take(start + 121s));
}

}  // namespace
}  // namespace quendrix::app
