// What the delegate does when the page's web process crashes or hangs, or its page cannot be
// loaded.

#include "app/app_delegate.h"
#include "app/status_page.h"

namespace quendrix::app {

namespace {

// Wait is the default: a question answered by a stray key or by Escape keeps the page and
// what the user was doing in it.
platform::Question hangQuestion() {
  return {"The page is not responding",
          "You can wait for it to respond, or reload it.",
          {"Reload", "Wait"}};
}

constexpr std::size_t reloadButton = 0;

}  // namespace

void AppDelegate::webProcessEnded(platform::WebProcessEnd end) {
  if (end == platform::WebProcessEnd::endedByOwner || !webView) {
    return;  // ended here, by a reload of a hung page, which loads again itself
  }
  forgetHang();
  services.application->setPageRunning(true);  // whatever loads next starts a new process
  if (shownStatus) {
    // A status page is only shown again, with what it stands for.
    if (pageStopped) {
      showPageMissing(*shownStatus, missingPage);
    } else {
      showMessage(std::string(*shownStatus));
    }
    return;
  }
  const PageRecovery::Response response = pageRecovery.crashed(services.now());
  // The address the page was at, an inner one too, is what comes back.
  showPageMissing(pageStoppedMessage, webView->url());
  if (response == PageRecovery::Response::reload) {
    loadPage(missingPage);
  }
}

bool AppDelegate::didFailLoad(const std::string& url, platform::LoadFailure failure) {
  // A load that another took the place of, or that became a download, has not failed.
  if (failure != platform::LoadFailure::failed || !webView || shownStatus ||
      quitStage != QuitStage::running) {
    return false;
  }
  showPageMissing(pageUnreachableMessage, url);
  return true;
}

void AppDelegate::showPageMissing(std::string_view message, std::optional<std::string> address) {
  if (!webView) {
    return;
  }
  shownStatus = std::string(message);
  pageStopped = true;
  missingPage = std::move(address);
  webView->loadHTMLString(statusPageWithReload(message));
}

void AppDelegate::userDidInteract() {
  navigationGate.userInput(webhost::NavigationGate::Clock::now());
  askWebProcessForAnswer();
}

void AppDelegate::askWebProcessForAnswer() {
  if (!webView || answerAsked) {
    return;  // the last ask is still out: the input since goes unanswered with it
  }
  answerAsked = true;
  const unsigned ask = ++answerAsks;
  webView->askForAnswer([weakSelf = weak_from_this(), ask] {
    auto self = weakSelf.lock();
    if (!self || ask != self->answerAsks) {
      return;
    }
    self->answerAsked = false;
    self->inputUnanswered = false;
    self->judgeHang();
  });
  services.mainQueue->postAfter(inputAnswerLimit, [weakSelf = weak_from_this(), ask] {
    auto self = weakSelf.lock();
    if (!self || ask != self->answerAsks || !self->answerAsked) {
      return;
    }
    self->inputUnanswered = true;
    self->judgeHang();
  });
}

void AppDelegate::webProcessResponsivenessChanged(bool responsive) {
  processUnresponsive = !responsive;
  judgeHang();
}

void AppDelegate::judgeHang() {
  const bool hangs = processUnresponsive || inputUnanswered;
  if (hangs == pageHangs) {
    return;
  }
  pageHangs = hangs;
  ++hangCount;
  // A hung page never hands a key back: Reload then acts before it.
  services.application->setPageRunning(!hangs);
  if (!hangs) {
    return;
  }
  services.mainQueue->postAfter(hangQuestionDelay, [weakSelf = weak_from_this(), hang = hangCount] {
    if (auto self = weakSelf.lock()) {
      self->askAboutHang(hang);
    }
  });
}

void AppDelegate::forgetHang() {
  processUnresponsive = false;
  inputUnanswered = false;
  answerAsked = false;
  ++answerAsks;  // an answer still on its way is for the process that went
  pageHangs = false;
  ++hangCount;
}

void AppDelegate::askAboutHang(unsigned hang) {
  if (!pageHangs || hang != hangCount || !window || hangQuestionOpen) {
    return;
  }
  if (!services.questions) {
    return;
  }
  hangQuestionOpen = true;
  services.questions->beginQuestion(
      *window, hangQuestion(), [weakSelf = weak_from_this()](std::size_t button) {
        auto self = weakSelf.lock();
        if (!self) {
          return;
        }
        self->hangQuestionOpen = false;
        if (button == reloadButton) {
          self->reload();
          return;
        }
        // Waiting: the page and its process stay; asked again should it still hang as long
        // once more (or hang anew since the question came).
        self->services.mainQueue->postAfter(hangQuestionAgain, [weakSelf, hang = self->hangCount] {
          if (auto again = weakSelf.lock()) {
            again->askAboutHang(hang);
          }
        });
      });
}

}  // namespace quendrix::app
