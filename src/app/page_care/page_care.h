#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_services.h"
#include "app/page_dialogs.h"
#include "app/page_recovery.h"
#include "app/surface.h"
#include "platform/web_view.h"
#include "platform/window.h"

namespace quendrix::app {

// The care of the page on screen: the status pages, the one Reload, the recovery of a page whose
// web process crashed, hangs or whose address could not be loaded, and the shell's dialogs over
// the page with their one dismissal. Main thread only.
class PageCare : public std::enable_shared_from_this<PageCare> {
 public:
  // What page care asks of the others.
  struct Links {
    // The engine's address, once it is known.
    std::function<std::optional<std::string>()> engineAddress;
    // The application is quitting: a load that fails then shows nothing.
    std::function<bool()> quitting;
  };

  PageCare(std::shared_ptr<const AppServices> services, std::shared_ptr<const Surface> surface,
           std::string_view applicationName, Links links);

  // A status page with `message`; asked for before the web view exists, it is shown once the
  // view is ready.
  void showMessage(std::string_view message);
  // A page of the engine at `address` (the engine's address when there is none).
  void loadPage(std::optional<std::string> address);  // a copy: it may be missingPage_
  // The web view and the window exist now: what was asked for before is shown, or else the
  // engine's page once its address is known.
  void viewReady();

  // The one Reload, of the menu, Ctrl+R, the hang question and the status pages' button: the
  // page on screen again. A hung page's web process is ended and its address loaded anew; a
  // status page is shown again, and one that stands for a page (after a crash or a failed
  // load) loads that page's address again.
  void reload();
  // The Reload button of a status page was clicked: only one that stands for a page reloads,
  // once the click's navigation has ended.
  void statusPageReloadClicked();
  // A status page is on screen, not the engine's page.
  bool showsStatus() const { return shownStatus_.has_value(); }

  void webProcessEnded(platform::WebProcessEnd end);
  // Whether a status page took the place of the failed load.
  bool didFailLoad(const std::string& url, platform::LoadFailure failure);

  // The user's input is a question to the web process: unanswered for long, the page hangs.
  void askWebProcessForAnswer();
  void webProcessResponsivenessChanged(bool responsive);
  bool pageHangs() const { return pageHangs_; }

  // The page's script dialogs as the shell's own.
  void runScriptDialog(const platform::ScriptDialogRequest& request,
                       platform::WebViewDelegate::ScriptDialogCompletion completion);
  void pageCommitted() { pageDialogs_.pageLoaded(); }
  // Ends every dialog and panel on screen, before a quit or a close.
  void dismissDialogs() { pageDialogs_.dismissAll(); }

 private:
  // Reload, should a status page that stands for a page still be shown.
  void reloadStatusPage();
  // The status page that stands for the page at `address`, whose Reload loads it again.
  void showPageMissing(std::string_view message, std::optional<std::string> address);
  // Whether the page hangs, from what the web view says and from the user's unanswered input.
  void judgeHang();
  // The web process answered the ask `ask`, or the time for its answer is up.
  void webProcessAnswered(unsigned ask);
  void answerWaitEnded(unsigned ask);
  void forgetHang();
  // A hung page: asks whether to wait or reload, once it has hung long enough.
  void askAboutHang(unsigned hang);
  void hangAnswered(std::size_t button);

  const std::shared_ptr<const AppServices> services_;
  const std::shared_ptr<const Surface> surface_;
  const Links links_;
  // A status page asked for before the web view existed.
  std::optional<std::string> pendingMessage_;
  // The status page the view shows, nothing while it shows the engine's page; whether it
  // stands for a page (crashed, or failed to load), which Reload answers by loading that
  // page's address again (the engine's address when it had none).
  std::optional<std::string> shownStatus_;
  bool pageStopped_ = false;
  std::optional<std::string> missingPage_;
  PageRecovery pageRecovery_;
  // The web process hangs; each hang has its number, so that a question armed for an earlier
  // one is dropped.
  bool pageHangs_ = false;
  unsigned hangCount_ = 0;
  // What makes it hang: the web view says its process does not answer, or the process has
  // left the user's input unanswered for inputAnswerLimit. Each ask has its number.
  bool processUnresponsive_ = false;
  bool inputUnanswered_ = false;
  bool answerAsked_ = false;
  unsigned answerAsks_ = 0;
  bool hangQuestionOpen_ = false;
  PageDialogs pageDialogs_;
};

}  // namespace quendrix::app
