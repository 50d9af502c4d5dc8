#include <utility>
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
  quitAfterQuestion = std::move(proceed);
  const platform::Question question = quitDuringDownloadsQuestion(downloads.size());
  withdrawQuitQuestion = services.questions->beginQuestion(
      *window, question, [weakSelf = weak_from_this(), question](std::size_t chosen) {
        auto self = weakSelf.lock();
        if (!self || !self->askingToQuit) {
          return;  // withdrawn: the downloads ended first
        }
        self->askingToQuit = false;
        self->withdrawQuitQuestion = nullptr;
        const bool quit =
            chosen < question.buttons.size() && question.buttons[chosen] == quitButton;
        if (auto proceed = std::exchange(self->quitAfterQuestion, nullptr)) {
          proceed(quit);
        }
      });
}

void AppDelegate::downloadsMayHaveEnded() {
  if (!downloads.empty() || !askingToQuit) {
    return;
  }
  // Nothing is left to stop: the question goes, and the quit that asked it goes on as if
  // there had been nothing to ask.
  askingToQuit = false;
  if (auto withdraw = std::exchange(withdrawQuitQuestion, nullptr)) {
    withdraw();
  }
  if (auto proceed = std::exchange(quitAfterQuestion, nullptr)) {
    proceed(true);
  }
}

}  // namespace quendrix::app
