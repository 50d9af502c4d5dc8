// What the window shows of the running downloads, and the question whether to quit while they
// run.

#include <utility>
#include <vector>

#include "app/download_progress.h"
#include "app/downloads/downloads.h"
#include "app/while_alive.h"

namespace quendrix::app {

void Downloads::progressed(unsigned identifier, double fraction) {
  if (const auto found = ongoing_.find(identifier); found != ongoing_.end()) {
    found->second.fraction = fraction;
    showProgress();
  }
}

void Downloads::showProgress() {
  std::vector<RunningDownload> running;
  for (const auto& [identifier, ongoing] : ongoing_) {
    running.push_back({ongoing.files.target.filename().string(), ongoing.fraction});
  }
  const auto indicator = downloadIndicator(running);
  // The window changes only when what it shows does: a whole percent, a download more or less.
  const auto text = [](const auto& shown) { return shown ? shown->text : std::string(); };
  if (!surface_->window || (indicator.has_value() == shownProgress_.has_value() &&
                            text(indicator) == text(shownProgress_))) {
    return;
  }
  shownProgress_ = indicator;
  surface_->window->showProgress(indicator);
}

void Downloads::askToQuit(std::function<void(bool proceed)> proceed) {
  if (ongoing_.empty() || !surface_->window || !services_->questions) {
    proceed(true);
    return;
  }
  if (askingToQuit_) {
    return;  // the question is up already; it answers
  }
  askingToQuit_ = true;
  quitAfterQuestion_ = std::move(proceed);
  const platform::Question question = quitDuringDownloadsQuestion(ongoing_.size());
  withdrawQuitQuestion_ = services_->questions->beginQuestion(
      *surface_->window, question,
      whileAlive(weak_from_this(), &Downloads::quitQuestionAnswered, question));
}

void Downloads::quitQuestionAnswered(const platform::Question& question, std::size_t chosen) {
  if (!askingToQuit_) {
    return;  // withdrawn: the downloads ended first
  }
  askingToQuit_ = false;
  withdrawQuitQuestion_ = nullptr;
  const bool quit = chosen < question.buttons.size() && question.buttons[chosen] == quitButton;
  if (auto proceed = std::exchange(quitAfterQuestion_, nullptr)) {
    proceed(quit);
  }
}

void Downloads::mayHaveEnded() {
  if (!ongoing_.empty() || !askingToQuit_) {
    return;
  }
  // Nothing is left to stop: the question goes, and the quit that asked it goes on as if
  // there had been nothing to ask.
  askingToQuit_ = false;
  if (auto withdraw = std::exchange(withdrawQuitQuestion_, nullptr)) {
    withdraw();
  }
  if (auto proceed = std::exchange(quitAfterQuestion_, nullptr)) {
    proceed(true);
  }
}

}  // namespace quendrix::app
