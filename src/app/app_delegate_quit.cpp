// Quitting and closing the window. A user's quit or close first dismisses every dialog the
// shell has open, then asks whether to stop a download still running, then asks the page (its
// beforeunload may put the leave-page question: staying keeps the app running), then closes the
// page so that its pagehide and unload handlers run, and only then ends the application. A session
// that ends asks nobody, and still closes the page first. The window and the application's name go
// as soon as the page is being closed.

#include "app/app_delegate.h"

namespace quendrix::app {

void AppDelegate::applicationQuitRequested(platform::QuitRequest request) {
  requestQuit(request == platform::QuitRequest::user);
}

bool AppDelegate::windowShouldClose() {
  if (quitStage == QuitStage::terminating) {
    return true;  // the application is ending: the window goes with it
  }
  requestQuit(/*askPage=*/true);
  return false;
}

void AppDelegate::requestQuit(bool askPage) {
  if (quitStage == QuitStage::closingPage || quitStage == QuitStage::terminating) {
    return;
  }
  // The shell's open dialogs go before the page is asked: none of them may hold the quit up or
  // outlive it. (The menu's Close has dismissed them already; the application's end dismisses
  // whatever the page's unload handlers raise.)
  dismissDialogs();
  if (!askPage) {
    closePage();
    return;
  }
  // A download still being written may keep the app: the user is asked first.
  askToQuitDuringDownloads([weakSelf = weak_from_this()](bool proceed) {
    if (auto self = weakSelf.lock(); self && proceed) {
      self->askPageToClose();
    }
  });
}

void AppDelegate::askPageToClose() {
  if (quitStage == QuitStage::closingPage || quitStage == QuitStage::terminating) {
    return;
  }
  // A hung page could never answer.
  if (!webView || pageHangs) {
    closePage();
    return;
  }
  // Asked again on every request: after "Stay" the next one asks once more.
  quitStage = QuitStage::askingPage;
  beforeUnloadQuestion = false;
  const unsigned ask = ++quitAsks;
  webView->tryClose();
  // A page that neither answers nor asks the user within the bound is closed anyway: a page
  // never keeps the user in.
  services.mainQueue->postAfter(pageAnswerLimit, [weakSelf = weak_from_this(), ask] {
    auto self = weakSelf.lock();
    if (self && self->quitStage == QuitStage::askingPage && self->quitAsks == ask &&
        !self->beforeUnloadQuestion) {
      self->closePage();
    }
  });
}

void AppDelegate::webViewDidClose() {
  if (quitStage == QuitStage::askingPage) {
    closePage();
  }
}

void AppDelegate::beforeUnloadQuestionShown() {
  if (quitStage == QuitStage::askingPage) {
    beforeUnloadQuestion = true;  // the user answers it, however long that takes
  }
}

void AppDelegate::closePage() {
  quitStage = QuitStage::closingPage;
  // Off the screen and off the bus at once: a new start is not held up by the page's handlers.
  // The frame is saved first, while the window can still be read.
  if (frameAutosave) {
    frameAutosave->saveNow();
  }
  services.application->withdraw();
  if (!webView) {
    terminateApplication();
    return;
  }
  webView->close(pageCloseLimit, [weakSelf = weak_from_this()] {
    if (auto self = weakSelf.lock()) {
      self->terminateApplication();
    }
  });
}

void AppDelegate::terminateApplication() {
  if (std::exchange(quitStage, QuitStage::terminating) == QuitStage::terminating) {
    return;
  }
  services.application->terminate();
}

}  // namespace quendrix::app
