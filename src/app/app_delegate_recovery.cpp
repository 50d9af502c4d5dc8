// What the delegate does when the page's web process crashes or hangs.

#include "app/app_delegate.h"
#include "app/status_page.h"

namespace quendrix::app {

namespace {

platform::Question hangQuestion() {
  return {"The page is not responding",
          "You can wait for it to respond, or reload it.",
          {"Wait", "Reload"}};
}

constexpr std::size_t reloadButton = 1;

}  // namespace

void AppDelegate::webProcessEnded(platform::WebProcessEnd end) {
  if (end == platform::WebProcessEnd::endedByOwner || !webView) {
    return;  // ended here, by a reload of a hung page, which loads again itself
  }
  pageHangs = false;
  ++hangCount;
  services.application->setPageRunning(true);  // whatever loads next starts a new process
  if (shownStatus) {
    // A status page is only shown again.
    showMessage(std::string(*shownStatus));
    return;
  }
  const PageRecovery::Response response = pageRecovery.crashed(services.now());
  showMessage(pageStoppedMessage);
  pageStopped = true;
  if (response == PageRecovery::Response::reload) {
    loadEnginePage();
  }
}

void AppDelegate::webProcessResponsivenessChanged(bool responsive) {
  ++hangCount;
  pageHangs = !responsive;
  // A hung page never hands a key back: Reload then acts before it.
  services.application->setPageRunning(responsive);
  if (responsive) {
    return;
  }
  services.mainQueue->postAfter(hangQuestionDelay, [weakSelf = weak_from_this(), hang = hangCount] {
    if (auto self = weakSelf.lock()) {
      self->askAboutHang(hang);
    }
  });
}

void AppDelegate::askAboutHang(unsigned hang) {
  if (!pageHangs || hang != hangCount || !window) {
    return;
  }
  if (!services.questions) {
    return;
  }
  services.questions->beginQuestion(
      *window, hangQuestion(), [weakSelf = weak_from_this(), hang](std::size_t button) {
        auto self = weakSelf.lock();
        if (!self || !self->pageHangs || hang != self->hangCount) {
          return;  // it answered, or ended, meanwhile
        }
        if (button == reloadButton) {
          self->webView->terminateWebProcess();
          self->pageHangs = false;
          ++self->hangCount;
          self->services.application->setPageRunning(true);
          if (self->shownStatus && !self->pageStopped) {
            self->showMessage(std::string(*self->shownStatus));
          } else {
            self->loadEnginePage();
          }
          return;
        }
        // Waiting: asked again should it still hang as long once more.
        self->services.mainQueue->postAfter(std::chrono::seconds(10), [weakSelf, hang] {
          if (auto again = weakSelf.lock()) {
            again->askAboutHang(hang);
          }
        });
      });
}

}  // namespace quendrix::app
