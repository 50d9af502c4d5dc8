/*
 * Shows the page's notifications through the notifier and hands clicks back to the page.
 * pageNotifications maps each notification id to the page's click callback, from showing until
 * pageNotificationClosed removes it. An activation is looked up there first, and an id that is not
 * found goes on to the download notices.
 */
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
  if (!services.notifier) {
    return false;
  }
  const std::string id = std::string(pagePrefix) + std::to_string(notification.id);
  // Stored before sending, so an activation can find it; a number used again replaces the earlier
  // callback.
  pageNotifications[id] = notification.clicked;
  services.notifier->send({id, cutForNotification(notification.title, notificationTitleLimit),
                           cutForNotification(notification.body, notificationBodyLimit),
                           std::nullopt});
  return true;
}

void AppDelegate::pageNotificationClosed(std::uint64_t pageId) {
  const std::string id = std::string(pagePrefix) + std::to_string(pageId);
  // Nothing is withdrawn for an id that was not shown or has been closed already, since erase then
  // returns 0.
  if (pageNotifications.erase(id) > 0 && services.notifier) {
    services.notifier->withdraw(id);
  }
}

void AppDelegate::notificationActivated(const std::string& id, bool button) {
  if (const auto page = pageNotifications.find(id); page != pageNotifications.end()) {
    // The window comes forward, then the page hears of the click.
    services.application->activateIgnoringOtherApps();
    if (page->second) {
      page->second();
    }
    return;
  }
  downloadNotificationActivated(id, button);
}

}  // namespace quendrix::app
