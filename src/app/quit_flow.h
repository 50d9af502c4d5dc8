#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "app/app_services.h"
#include "app/surface.h"

namespace quendrix::app {

// Quitting and closing the window, the one sequence. A user's quit or close first dismisses
// every dialog the shell has open, then asks whether to stop a download still running, then
// asks the page (its beforeunload may put the leave-page question: staying keeps the app
// running), then closes the page so that its pagehide and unload handlers run, and only then
// ends the application. A session that ends asks nobody, and still closes the page first. The
// window and the application's name go as soon as the page is being closed. Main thread only.
class QuitFlow : public std::enable_shared_from_this<QuitFlow> {
 public:
  // What the sequence asks of the others.
  struct Steps {
    // Ends every dialog and panel the shell has on screen.
    std::function<void()> dismissDialogs;
    // While downloads run, asks whether to stop them; `proceed` runs with true to go on.
    std::function<void(std::function<void(bool proceed)> proceed)> askDuringDownloads;
    // A hung page could never answer.
    std::function<bool()> pageHangs;
    // Saves the window's frame while the window can still be read.
    std::function<void()> saveFrame;
  };

  QuitFlow(std::shared_ptr<const AppServices> services, std::shared_ptr<const Surface> surface,
           Steps steps);

  // A quit: the user's asks the page, the session's end does not.
  void requestQuit(bool askPage);
  // The menu's Close: the window closes whatever it shows first, then asks, as its own close
  // button does.
  void closeWindow();
  // The window's close button: false keeps the window while the quit goes on.
  bool windowShouldClose();
  // The application's end: whatever the page's unload handlers raised goes.
  void applicationWillQuit();
  // A load that fails now shows nothing.
  bool quitting() const { return stage_ != Stage::running; }

  // The page's answers.
  void webViewDidClose();
  void beforeUnloadQuestionShown();

 private:
  void downloadsAnswered(bool proceed);
  void askPageToClose();
  // The page has neither answered the ask `ask` nor put its question to the user in time.
  void pageAnswerWaitEnded(unsigned ask);
  void closePage();
  void terminateApplication();

  const std::shared_ptr<const AppServices> services_;
  const std::shared_ptr<const Surface> surface_;
  const Steps steps_;
  enum class Stage { running, askingPage, closingPage, terminating };
  Stage stage_ = Stage::running;
  unsigned asks_ = 0;                  // each request to the page has its number
  bool beforeUnloadQuestion_ = false;  // the page put its leave-page question to the user
  static constexpr std::chrono::milliseconds pageAnswerLimit{2000};
  static constexpr std::chrono::milliseconds pageCloseLimit{1000};
};

}  // namespace quendrix::app
