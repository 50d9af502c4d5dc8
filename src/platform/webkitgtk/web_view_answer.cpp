// Whether the web process still answers: a script that does nothing, whose reply comes only
// once the page's main thread is free again.

#include <memory>

#include "platform/glib/signal_closure.h"
#include "platform/webkitgtk/web_view_adapter.h"

namespace quendrix::platform::webkitgtk {

void WebViewAdapter::askForAnswer(std::function<void()> answered) {
  if (closed_) {
    answered();  // its process has gone with the page
    return;
  }
  using Answered = std::function<void()>;
  webkit_web_view_evaluate_javascript(
      view_.get(), "undefined", -1, nullptr, nullptr, nullptr,
      +[](GObject* view, GAsyncResult* result, gpointer data) noexcept {
        const auto answered = glib::takeFromCallback<Answered>(data);
        // The value is nothing; an error only says that the process went.
        if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view),
                                                                         result, nullptr)) {
          g_object_unref(value);
        }
        (*answered)();
      },
      glib::releaseToCallback(std::make_unique<Answered>(std::move(answered))));
}

}  // namespace quendrix::platform::webkitgtk
