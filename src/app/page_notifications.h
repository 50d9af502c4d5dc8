#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/app_services.h"
#include "app/notification_quota.h"
#include "platform/web_view.h"

namespace quendrix::app {

// The page's notifications on the desktop: only the engine's origin may show them, a few a
// minute; one with the tag of an earlier one replaces it, and the page's close() takes it away.
// Main thread only.
class PageNotifications : public std::enable_shared_from_this<PageNotifications> {
 public:
  PageNotifications(std::shared_ptr<const AppServices> services,
                    std::function<std::optional<std::string>()> engineAddress);

  bool allows(const std::optional<std::string>& pageURL) const;
  bool show(const platform::PageNotification& notification);
  void closed(std::uint64_t pageId);
  // A click on one of the page's notifications: false when `id` is none of them.
  bool activated(const std::string& id);

 private:
  // The desktop's notification for the page's one goes, unless another took its place.
  void withdraw(std::uint64_t pageId);

  const std::shared_ptr<const AppServices> services_;
  const std::function<std::optional<std::string>()> engineAddress_;
  // By notification id: the page's notification it shows now, its tag and what tells the page
  // of a click.
  struct Shown {
    std::uint64_t pageId = 0;
    std::string tag;
    std::function<void()> clicked;
  };
  std::map<std::string, Shown> shown_;
  NotificationQuota quota_;
};

}  // namespace quendrix::app
