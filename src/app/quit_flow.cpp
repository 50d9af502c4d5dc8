#include "app/quit_flow.h"

#include <utility>

#include "app/while_alive.h"

namespace quendrix::app {

QuitFlow::QuitFlow(std::shared_ptr<const AppServices> services,
                   std::shared_ptr<const Surface> surface, Steps steps)
    : services_(std::move(services)), surface_(std::move(surface)), steps_(std::move(steps)) {}

void QuitFlow::closeWindow() {
  if (!surface_->window) {
    return;
  }
  steps_.dismissDialogs();
  surface_->window->performClose();
}

bool QuitFlow::windowShouldClose() {
  if (stage_ == Stage::terminating) {
    return true;  // the application is ending: the window goes with it
  }
  requestQuit(/*askPage=*/true);
  return false;
}

void QuitFlow::applicationWillQuit() {
  steps_.dismissDialogs();
}

void QuitFlow::requestQuit(bool askPage) {
  if (stage_ == Stage::closingPage || stage_ == Stage::terminating) {
    return;
  }
  // The shell's open dialogs go before the page is asked: none of them may hold the quit up or
  // outlive it. (The menu's Close has dismissed them already; the application's end dismisses
  // whatever the page's unload handlers raise.)
  steps_.dismissDialogs();
  if (!askPage) {
    closePage();
    return;
  }
  // A download still being written may keep the app: the user is asked first.
  steps_.askDuringDownloads(whileAlive(weak_from_this(), &QuitFlow::downloadsAnswered));
}

void QuitFlow::downloadsAnswered(bool proceed) {
  if (proceed) {
    askPageToClose();
  }
}

void QuitFlow::askPageToClose() {
  if (stage_ == Stage::closingPage || stage_ == Stage::terminating) {
    return;
  }
  if (!surface_->webView || steps_.pageHangs()) {
    closePage();
    return;
  }
  // Asked again on every request: after "Stay" the next one asks once more.
  stage_ = Stage::askingPage;
  beforeUnloadQuestion_ = false;
  const unsigned ask = ++asks_;
  surface_->webView->tryClose();
  // A page that neither answers nor asks the user within the bound is closed anyway: a page
  // never keeps the user in.
  services_->mainQueue->postAfter(
      pageAnswerLimit, whileAlive(weak_from_this(), &QuitFlow::pageAnswerWaitEnded, ask));
}

void QuitFlow::pageAnswerWaitEnded(unsigned ask) {
  if (stage_ == Stage::askingPage && asks_ == ask && !beforeUnloadQuestion_) {
    closePage();
  }
}

void QuitFlow::webViewDidClose() {
  if (stage_ == Stage::askingPage) {
    closePage();
  }
}

void QuitFlow::beforeUnloadQuestionShown() {
  if (stage_ == Stage::askingPage) {
    beforeUnloadQuestion_ = true;  // the user answers it, however long that takes
  }
}

void QuitFlow::closePage() {
  stage_ = Stage::closingPage;
  // Off the screen and off the bus at once: a new start is not held up by the page's handlers.
  // The frame is saved first, while the window can still be read.
  steps_.saveFrame();
  services_->application->withdraw();
  if (!surface_->webView) {
    terminateApplication();
    return;
  }
  surface_->webView->close(pageCloseLimit,
                           whileAlive(weak_from_this(), &QuitFlow::terminateApplication));
}

void QuitFlow::terminateApplication() {
  if (std::exchange(stage_, Stage::terminating) == Stage::terminating) {
    return;
  }
  services_->application->terminate();
}

}  // namespace quendrix::app
