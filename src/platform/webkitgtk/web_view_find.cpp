/*
 * Text search runs on the find controller WebKit keeps for the view, and match counts travel back
 * through its signals to one replaceable observer. findText starts the search that findNext and
 * findPrevious then step through, until finishFind ends it. Counts arrive asynchronously, so an
 * observer should be set before the first search.
 */
#include "platform/webkitgtk/web_view_adapter.h"

// Finding text in the page, on the web view's find controller.

#include "platform/glib/signal_closure.h"

namespace quendrix::platform::webkitgtk {

namespace {

constexpr guint32 findOptions =
    WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

using CountObserver = std::weak_ptr<std::function<void(unsigned)>>;

// Drops the count when the slot has gone with its owner or holds an empty function, which would
// throw if called.
void tell(const CountObserver& observer, unsigned count) {
  if (auto heard = observer.lock(); heard && *heard) {
    (*heard)(count);
  }
}

}  // namespace

void WebViewAdapter::findText(const std::string& text) {
  WebKitFindController* controller = webkit_web_view_get_find_controller(view_.get());
  webkit_find_controller_search(controller, text.c_str(), findOptions, G_MAXUINT);
  // The search itself does not emit counted-matches; this separate request does.
  webkit_find_controller_count_matches(controller, text.c_str(), findOptions, G_MAXUINT);
}

void WebViewAdapter::findNext() {
  webkit_find_controller_search_next(webkit_web_view_get_find_controller(view_.get()));
}

void WebViewAdapter::findPrevious() {
  webkit_find_controller_search_previous(webkit_web_view_get_find_controller(view_.get()));
}

void WebViewAdapter::finishFind() {
  webkit_find_controller_search_finish(webkit_web_view_get_find_controller(view_.get()));
}

void WebViewAdapter::setFindCountObserver(std::function<void(unsigned)> observer) {
  // Later calls swap the function inside the shared slot, which the connected handlers already
  // watch; connecting again would report each count twice.
  if (findCounts_) {
    *findCounts_ = std::move(observer);
    return;
  }
  findCounts_ = std::make_shared<std::function<void(unsigned)>>(std::move(observer));
  WebKitFindController* controller = webkit_web_view_get_find_controller(view_.get());
  glib::connectSignal(
      controller, "counted-matches",
      +[](WebKitFindController*, guint count, CountObserver* observer) noexcept {
        tell(*observer, count);
      },
      std::make_unique<CountObserver>(findCounts_));
  glib::connectSignal(
      controller, "failed-to-find-text",
      +[](WebKitFindController*, CountObserver* observer) noexcept { tell(*observer, 0); },
      std::make_unique<CountObserver>(findCounts_));
}

}  // namespace quendrix::platform::webkitgtk
