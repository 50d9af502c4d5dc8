#include "app/page_notifications.h"

#include <utility>

#include "app/notification_text.h"
#include "app/while_alive.h"
#include "webhost/page_messages.h"

namespace quendrix::app {

namespace {

constexpr std::string_view pagePrefix = "page-";

}  // namespace

PageNotifications::PageNotifications(std::shared_ptr<const AppServices> services,
                                     std::function<std::optional<std::string>()> engineAddress)
    : services_(std::move(services)), engineAddress_(std::move(engineAddress)) {}

bool PageNotifications::allows(const std::optional<std::string>& pageURL) const {
  const std::optional<std::string> engine = engineAddress_();
  return engine && webhost::fromEngine(pageURL, *engine);
}

bool PageNotifications::show(const platform::PageNotification& notification) {
  if (!services_->notifier || !quota_.take(services_->now())) {
    return false;
  }
  std::string id = std::string(pagePrefix) + std::to_string(notification.id);
  if (!notification.tag.empty()) {
    for (const auto& [shownId, shown] : shown_) {
      if (shown.tag == notification.tag) {
        id = shownId;
        break;
      }
    }
  }
  shown_[id] = {notification.id, notification.tag, notification.clicked};
  const std::string body =
      plainNotificationText(notification.body, notificationBodyLimit, /*keepLineFeeds=*/true);
  services_->notifier->send(
      {id, plainNotificationText(notification.title, notificationTitleLimit, false),
       notificationBody(body, services_->notifier->bodyMarkup()), std::nullopt});
  return true;
}

void PageNotifications::closed(std::uint64_t pageId) {
  // The web view closes the one a new notification of the same tag replaces just before it
  // shows the new one: the desktop's notification goes only if nothing took its place by then.
  services_->mainQueue->post(whileAlive(weak_from_this(), &PageNotifications::withdraw, pageId));
}

void PageNotifications::withdraw(std::uint64_t pageId) {
  for (auto shown = shown_.begin(); shown != shown_.end(); ++shown) {
    if (shown->second.pageId == pageId) {
      const std::string id = shown->first;
      shown_.erase(shown);
      if (services_->notifier) {
        services_->notifier->withdraw(id);
      }
      return;
    }
  }
}

bool PageNotifications::activated(const std::string& id) {
  const auto page = shown_.find(id);
  if (page == shown_.end()) {
    return false;
  }
  // The window comes forward, then the page hears of the click.
  services_->application->activateIgnoringOtherApps();
  if (page->second.clicked) {
    page->second.clicked();
  }
  return true;
}

}  // namespace quendrix::app
