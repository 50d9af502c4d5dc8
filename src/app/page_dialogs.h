#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <string_view>

#include "platform/panels.h"
#include "platform/web_view.h"
#include "platform/window.h"

namespace quendrix::app {

// After this many dialogs of one page within dialogBurst, the next offers to show no more.
inline constexpr std::size_t dialogsBeforeSuppression = 3;
inline constexpr std::chrono::seconds dialogBurst{10};

// The page's script dialogs as the shell's own non-blocking dialogs: bounded, paced, and all
// ended at once when the application quits or closes. Main thread only.
class PageDialogs {
 public:
  using Clock = std::chrono::steady_clock;

  PageDialogs(std::shared_ptr<platform::Panels> panels, std::string_view applicationName);

  // Shows the dialog on the window, or answers at once when the page asked for no more, or
  // there is no window to show it on. The completion runs exactly once.
  void run(platform::Window* window, const platform::ScriptDialogRequest& request,
           platform::WebViewDelegate::ScriptDialogCompletion completion, Clock::time_point now);
  // A new page: it may show dialogs again, counted afresh.
  void pageLoaded();
  // Ends every dialog and panel still open, as their cancel would; a page that was about to
  // be left is let go. Each page's script has its answer when this returns.
  void dismissAll();

 private:
  const std::shared_ptr<platform::Panels> panels_;
  const std::string_view applicationName_;
  // Shared with the completions of the dialogs on screen, which may outlive this.
  struct State {
    std::deque<Clock::time_point> shown;  // within the last dialogBurst
    bool suppressed = false;              // until the next page
    unsigned page = 0;                    // counts loads, so an old page's choice holds for none
    bool dismissing = false;
  };
  const std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace quendrix::app
