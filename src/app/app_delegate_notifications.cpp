#include <string>

#include <boost/url/parse.hpp>

#include "app/app_delegate.h"
#include "app/notification_text.h"

namespace quendrix::app {

namespace {

constexpr std::string_view pagePrefix = "page-";

// Scheme, host and port, as a web origin is; nothing for what is not an absolute URL.
std::optional<std::string> originOf(std::string_view url) {
  const auto parsed = boost::urls::parse_uri(url);
  if (!parsed || !parsed->has_authority()) {
    return std::nullopt;
  }
  return std::string(parsed->scheme()) + "://" + std::string(parsed->encoded_host()) + ":" +
         std::string(parsed->port());
}

}  // namespace

bool AppDelegate::allowsNotifications(const std::optional<std::string>& pageURL) {
  if (!engineURL || !pageURL) {
    return false;
  }
  const auto page = originOf(*pageURL);
  return page && page == originOf(engineURL->buffer());
}

bool AppDelegate::showPageNotification(const platform::PageNotification& notification) {
  if (!services.notifier) {
    return false;
  }
  const std::string id = std::string(pagePrefix) + std::to_string(notification.id);
  pageNotifications[id] = notification.clicked;
  services.notifier->send({id, cutForNotification(notification.title, notificationTitleLimit),
                           cutForNotification(notification.body, notificationBodyLimit),
                           std::nullopt});
  return true;
}

void AppDelegate::pageNotificationClosed(std::uint64_t pageId) {
  const std::string id = std::string(pagePrefix) + std::to_string(pageId);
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
