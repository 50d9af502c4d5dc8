// A page whose web process hangs: found from what the web view says and from the user's input
// left unanswered, and the question whether to wait or reload.

#include "app/page_care/page_care.h"
#include "app/while_alive.h"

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

void PageCare::askWebProcessForAnswer() {
  if (!surface_->webView || answerAsked_) {
    return;  // the last ask is still out: the input since goes unanswered with it
  }
  answerAsked_ = true;
  const unsigned ask = ++answerAsks_;
  surface_->webView->askForAnswer(whileAlive(weak_from_this(), &PageCare::webProcessAnswered, ask));
  services_->mainQueue->postAfter(inputAnswerLimit,
                                  whileAlive(weak_from_this(), &PageCare::answerWaitEnded, ask));
}

void PageCare::webProcessAnswered(unsigned ask) {
  if (ask != answerAsks_) {
    return;
  }
  answerAsked_ = false;
  inputUnanswered_ = false;
  judgeHang();
}

void PageCare::answerWaitEnded(unsigned ask) {
  if (ask != answerAsks_ || !answerAsked_) {
    return;
  }
  inputUnanswered_ = true;
  judgeHang();
}

void PageCare::webProcessResponsivenessChanged(bool responsive) {
  processUnresponsive_ = !responsive;
  judgeHang();
}

void PageCare::judgeHang() {
  const bool hangs = processUnresponsive_ || inputUnanswered_;
  if (hangs == pageHangs_) {
    return;
  }
  pageHangs_ = hangs;
  ++hangCount_;
  // A hung page never hands a key back: Reload then acts before it.
  services_->application->setPageRunning(!hangs);
  if (!hangs) {
    return;
  }
  services_->mainQueue->postAfter(
      hangQuestionDelay, whileAlive(weak_from_this(), &PageCare::askAboutHang, hangCount_));
}

void PageCare::forgetHang() {
  processUnresponsive_ = false;
  inputUnanswered_ = false;
  answerAsked_ = false;
  ++answerAsks_;  // an answer still on its way is for the process that went
  pageHangs_ = false;
  ++hangCount_;
}

void PageCare::askAboutHang(unsigned hang) {
  if (!pageHangs_ || hang != hangCount_ || !surface_->window || hangQuestionOpen_) {
    return;
  }
  if (!services_->questions) {
    return;
  }
  hangQuestionOpen_ = true;
  services_->questions->beginQuestion(*surface_->window, hangQuestion(),
                                      whileAlive(weak_from_this(), &PageCare::hangAnswered));
}

void PageCare::hangAnswered(std::size_t button) {
  hangQuestionOpen_ = false;
  if (button == reloadButton) {
    reload();
    return;
  }
  // Waiting: the page and its process stay; asked again should it still hang as long once more
  // (or hang anew since the question came).
  services_->mainQueue->postAfter(
      hangQuestionAgain, whileAlive(weak_from_this(), &PageCare::askAboutHang, hangCount_));
}

}  // namespace quendrix::app
