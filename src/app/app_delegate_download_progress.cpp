#include <vector>

#include "app/app_delegate.h"
#include "app/download_progress.h"

namespace quendrix::app {

void AppDelegate::downloadProgressed(unsigned identifier, double fraction) {
  if (const auto found = downloads.find(identifier); found != downloads.end()) {
    found->second.fraction = fraction;
    showDownloadProgress();
  }
}

void AppDelegate::showDownloadProgress() {
  std::vector<RunningDownload> running;
  for (const auto& [identifier, ongoing] : downloads) {
    running.push_back({ongoing.files.target.filename().string(), ongoing.fraction});
  }
  const auto indicator = downloadIndicator(running);
  // The window changes only when what it shows does: a whole percent, a download more or less.
  const auto text = [](const auto& shown) { return shown ? shown->text : std::string(); };
  if (!window || (indicator.has_value() == shownProgress.has_value() &&
                  text(indicator) == text(shownProgress))) {
    return;
  }
  shownProgress = indicator;
  window->showProgress(indicator);
}

void AppDelegate::askToQuitDuringDownloads(std::function<void(bool proceed)> proceed) {
  if (downloads.empty() || !window || !services.questions) {
    proceed(true);
    return;
  }
  if (askingToQuit) {
    return;  // the question is up already; it answers
  }
  askingToQuit = true;
  const platform::Question question = quitDuringDownloadsQuestion(downloads.size());
  services.questions->beginQuestion(
      *window, question,
      [weakSelf = weak_from_this(), proceed = std::move(proceed), question](std::size_t chosen) {
        auto self = weakSelf.lock();
        if (!self) {
          return;
        }
        self->askingToQuit = false;
        // Quit only when asked to, and only if there is still something to stop.
        const bool quit =
            chosen < question.buttons.size() && question.buttons[chosen] == quitButton;
        proceed(quit);
      });
}

}  // namespace quendrix::app
