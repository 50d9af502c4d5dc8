/*
 * Tells the user how a download ended and, when the notice of a kept one is activated, opens its
 * folder, found in a map filled when the notice was sent.
 */
#include <string>

#include "app/app_delegate.h"
#include "app/file_url.h"
#include "app/notification_text.h"

namespace quendrix::app {

namespace {

// Keeps these ids apart from the page's own, which begin with "page-": download 3 becomes
// "download-3".
constexpr std::string_view downloadPrefix = "download-";

}  // namespace

void AppDelegate::noticeDownloadEnd(unsigned identifier, const std::filesystem::path& target,
                                    bool complete) {
  if (!services.notifier) {
    return;
  }
  const std::string id = std::string(downloadPrefix) + std::to_string(identifier);
  const std::string name = notificationBody(
      plainNotificationText(target.filename().string(), notificationTitleLimit, false),
      services.notifier->bodyMarkup());
  if (complete) {
    // Recorded for kept files only, so activating a failure notice finds no folder and opens
    // nothing.
    finishedDownloads[id] = target.parent_path();
    services.notifier->send({id, "Download complete", name, "Show in Folder"});
  } else {
    services.notifier->send({id, "Download failed", name, std::nullopt});
  }
}

void AppDelegate::downloadNotificationActivated(const std::string& id, bool /*button*/) {
  // The notification and its button both show the file's folder.
  if (const auto found = finishedDownloads.find(id); found != finishedDownloads.end()) {
    services.workspace->openURL(fileURL(found->second));
  }
}

}  // namespace quendrix::app
