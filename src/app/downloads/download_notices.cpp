/*
 * Tells the user by desktop notification that a download has ended, and opens its folder when that
 * notification is activated. The two halves meet in finished_, where noticeEnd stores the folder
 * under the notification's id and notificationActivated looks it up.
 */
#include <string>

#include "app/downloads/downloads.h"
#include "app/file_url.h"
#include "app/notification_text.h"

namespace quendrix::app {

namespace {

constexpr std::string_view downloadPrefix = "download-";

}  // namespace

void Downloads::noticeEnd(unsigned identifier, const std::filesystem::path& target, bool complete) {
  if (!services_->notifier) {
    return;
  }
  const std::string id = std::string(downloadPrefix) + std::to_string(identifier);
  const std::string name = notificationBody(
      plainNotificationText(target.filename().string(), notificationTitleLimit, false),
      services_->notifier->bodyMarkup());
  if (complete) {
    // Only a completed download gets an entry, so activating the notice of a failed one opens
    // nothing.
    finished_[id] = target.parent_path();
    services_->notifier->send({id, "Download complete", name, "Show in Folder"});
  } else {
    services_->notifier->send({id, "Download failed", name, std::nullopt});
  }
}

void Downloads::notificationActivated(const std::string& id) {
  // The notification and its button both show the file's folder.
  if (const auto found = finished_.find(id); found != finished_.end()) {
    services_->workspace->openURL(fileURL(found->second));
  }
}

}  // namespace quendrix::app
