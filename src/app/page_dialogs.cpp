/*
 * Turns script dialog requests into panel dialogs and hands each answer to the request's
 * completion. run() paces them by the times of recent dialogs, pageLoaded() clears those times and
 * the suppression, and dismissAll() marks the shared State so that dialogs it cancels get the
 * unshown answer.
 */
#include "app/page_dialogs.h"

#include <utility>

#include "webhost/ui_panels.h"

namespace quendrix::app {

PageDialogs::PageDialogs(std::shared_ptr<platform::Panels> panels, std::string_view applicationName)
    : panels_(std::move(panels)), applicationName_(applicationName) {}

void PageDialogs::run(platform::Window* window, const platform::ScriptDialogRequest& request,
                      platform::WebViewDelegate::ScriptDialogCompletion completion,
                      Clock::time_point now) {
  State& state = *state_;
  if (state.suppressed || !window) {
    completion(webhost::unshownDialogAnswer(request.kind));
    return;
  }
  // Times older than dialogBurst drop off the front. After dialogs at 0 s, 2 s and 4 s, one at 5 s
  // finds three left and offers suppression.
  while (!state.shown.empty() && now - state.shown.front() > dialogBurst) {
    state.shown.pop_front();
  }
  const bool offersSuppression = state.shown.size() >= dialogsBeforeSuppression;
  state.shown.push_back(now);
  const platform::ScriptDialogKind kind = request.kind;
  panels_->beginPageDialog(
      *window, webhost::pageDialogSettings(request, applicationName_, offersSuppression),
      [weakState = std::weak_ptr<State>(state_), page = state.page, kind,
       completion = std::move(completion)](const platform::PageDialogResponse& response) {
        auto state = weakState.lock();
        if (state && state->dismissing) {
          completion(webhost::unshownDialogAnswer(kind));
          return;
        }
        if (state && response.suppress && state->page == page) {
          state->suppressed = true;
        }
        completion(webhost::pageDialogAnswer(kind, response));
      });
}

void PageDialogs::pageLoaded() {
  State& state = *state_;
  ++state.page;
  state.suppressed = false;
  state.shown.clear();
}

void PageDialogs::dismissAll() {
  // The flag is up only during cancelAll(), so a completion sees it only when it runs inside that
  // call.
  state_->dismissing = true;
  panels_->cancelAll();
  state_->dismissing = false;
}

}  // namespace quendrix::app
