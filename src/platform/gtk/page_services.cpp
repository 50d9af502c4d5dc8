/*
 * Hands a web view's wheel, notification and permission signals to a delegate, and sets a web
 * context's spell checking languages. Each handler owns a weak pointer that it locks for one
 * emission, so the connections do not keep the delegate alive. The return value steers the signal:
 * TRUE ends it there, FALSE leaves it to the default handling. With the delegate gone, page
 * notifications are closed, permission to notify is denied and the wheel scrolls as usual.
 */
#include "platform/gtk/page_services.h"

#include <cstdint>
#include <optional>

#include "platform/glib/glib_ptr.h"
#include "platform/glib/signal_closure.h"

namespace quendrix::platform::gtk {

namespace {

using WeakDelegate = std::weak_ptr<WebViewDelegate>;

// A request to notify is the delegate's to answer, for the view's page; the default handler
// denies every other request.
gboolean permissionRequest(WebKitWebView* view, WebKitPermissionRequest* request,
                           gpointer data) noexcept {
  if (!WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
    return FALSE;
  }
  auto delegate = static_cast<WeakDelegate*>(data)->lock();
  const gchar* uri = webkit_web_view_get_uri(view);
  // A page without a URI reaches the delegate as nullopt, not as an empty string. A delegate that
  // is gone counts as a refusal, so the request has its answer before TRUE is returned.
  if (delegate &&
      delegate->allowsNotifications(uri ? std::optional<std::string>(uri) : std::nullopt)) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

struct ClosedNotification {
  WeakDelegate delegate;
  std::uint64_t id;
};

// A page's notification goes to the delegate, and so does its end. One it does not show is
// closed, so that the web view lets it go; the web view never shows one its own way.
gboolean showNotification(WebKitWebView*, WebKitNotification* notification,
                          gpointer data) noexcept {
  auto delegate = static_cast<WeakDelegate*>(data)->lock();
  if (!delegate) {
    webkit_notification_close(notification);
    return TRUE;
  }
  const std::uint64_t id = webkit_notification_get_id(notification);
  const gchar* title = webkit_notification_get_title(notification);
  const gchar* body = webkit_notification_get_body(notification);
  const gchar* tag = webkit_notification_get_tag(notification);
  // The strings are copied, null ones as empty. The click callback holds its own reference to the
  // notification, since the user may click long after this handler has returned.
  PageNotification shown{
      id, title ? title : "", body ? body : "", tag ? tag : "",
      [kept = glib::retainGRef(notification)] { webkit_notification_clicked(kept.get()); }};
  if (!delegate->showPageNotification(shown)) {
    webkit_notification_close(notification);
    return TRUE;
  }
  // Connected only once the delegate has shown the notification, so closing a refused one above
  // reports no end.
  glib::connectSignal(
      notification, "closed",
      +[](WebKitNotification*, gpointer closure) noexcept {
        const auto& closed = *static_cast<ClosedNotification*>(closure);
        if (auto owner = closed.delegate.lock()) {
          owner->pageNotificationClosed(closed.id);
        }
      },
      std::make_unique<ClosedNotification>(
          ClosedNotification{*static_cast<WeakDelegate*>(data), id}));
  return TRUE;
}

// The wheel with Ctrl alone goes to the delegate first.
gboolean scrolled(GtkWidget*, GdkEventScroll* event, gpointer data) noexcept {
  // The mask drops Caps Lock, Num Lock and the mouse buttons, and the rest must match exactly:
  // Ctrl with Caps Lock passes, Ctrl with Shift does not.
  if ((event->state & gtk_accelerator_get_default_mod_mask()) != GDK_CONTROL_MASK) {
    return FALSE;
  }
  double deltaY = 0;
  if (event->direction == GDK_SCROLL_UP) {
    deltaY = -1;
  } else if (event->direction == GDK_SCROLL_DOWN) {
    deltaY = 1;
  } else if (event->direction == GDK_SCROLL_SMOOTH) {
    deltaY = event->delta_y;
  } else {
    return FALSE;
  }
  auto delegate = static_cast<WeakDelegate*>(data)->lock();
  return delegate && delegate->wheelWithPrimaryModifier(deltaY);
}

}  // namespace

void connectPageServices(WebKitWebView* view, const std::weak_ptr<WebViewDelegate>& delegate) {
  const auto weak = [&] { return std::make_unique<WeakDelegate>(delegate); };
  glib::connectSignal(view, "scroll-event", scrolled, weak());
  glib::connectSignal(view, "show-notification", showNotification, weak());
  glib::connectSignal(view, "permission-request", permissionRequest, weak());
}

void setSpellChecking(WebKitWebContext* context, const std::vector<std::string>& languages) {
  std::vector<const gchar*> names;
  for (const std::string& language : languages) {
    names.push_back(language.c_str());
  }
  // WebKit reads the names up to this null. They point into the strings of `languages`, which must
  // stay unchanged until the call below.
  names.push_back(nullptr);
  webkit_web_context_set_spell_checking_enabled(context, !languages.empty());
  if (!languages.empty()) {
    webkit_web_context_set_spell_checking_languages(context, names.data());
  }
}

}  // namespace quendrix::platform::gtk
