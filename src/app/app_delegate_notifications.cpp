// The page's notifications on the desktop: only the engine's origin may show them, a few a
// minute; one with the tag of an earlier one replaces it, and the page's close() takes it away.

#include <string>

#include "app/app_delegate.h"
#include "app/notification_text.h"
#include "webhost/page_messages.h"

namespace quendrix::app {

namespace {

constexpr std::string_view pagePrefix = "page-";

}  // namespace

bool AppDelegate::allowsNotifications(const std::optional<std::string>& pageURL) {
  return engineURL && webhost::fromEngine(pageURL, engineURL->buffer());
}

bool AppDelegate::showPageNotification(const platform::PageNotification& notification) {
  if (!services.notifier || !notificationQuota.take(services.now())) {
    return false;
  }
  std::string id = std::string(pagePrefix) + std::to_string(notification.id);
  if (!notification.tag.empty()) {
    for (const auto& [shownId, shown] : pageNotifications) {
      if (shown.tag == notification.tag) {
        id = shownId;
        break;
      }
    }
  }
  pageNotifications[id] = {notification.id, notification.tag, notification.clicked};
  const std::string body =
      plainNotificationText(notification.body, notificationBodyLimit, /*keepLineFeeds=*/true);
  services.notifier->send({id,
                           plainNotificationText(notification.title, notificationTitleLimit, false),
                           notificationBody(body, services.notifier->bodyMarkup()), std::nullopt});
  return true;
}

void AppDelegate::pageNotificationClosed(std::uint64_t pageId) {
  // The web view closes the one a new notification of the same tag replaces just before it
  // shows the new one: the desktop's notification goes only if nothing took its place by then.
  services.mainQueue->post([weakSelf = weak_from_this(), pageId] {
    auto self = weakSelf.lock();
    if (!self) {
      return;
    }
    for (auto shown = self->pageNotifications.begin(); shown != self->pageNotifications.end();
         ++shown) {
      if (shown->second.pageId == pageId) {
        const std::string id = shown->first;
        self->pageNotifications.erase(shown);
        if (self->services.notifier) {
          self->services.notifier->withdraw(id);
        }
        return;
      }
    }
  });
}

void AppDelegate::notificationActivated(const std::string& id, bool button) {
  if (const auto page = pageNotifications.find(id); page != pageNotifications.end()) {
    // The window comes forward, then the page hears of the click.
    services.application->activateIgnoringOtherApps();
    if (page->second.clicked) {
      page->second.clicked();
    }
    return;
  }
  downloadNotificationActivated(id, button);
}

}  // namespace quendrix::app
