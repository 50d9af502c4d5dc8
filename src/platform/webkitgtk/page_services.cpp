#include "platform/webkitgtk/page_services.h"

#include <cstdint>
#include <optional>

#include "platform/glib/glib_ptr.h"
#include "platform/glib/signal_closure.h"
#include "platform/webkitgtk/view_input.h"

namespace quendrix::platform::webkitgtk {

namespace {

// A request to notify is the delegate's to answer, for the view's page; the default handler
// denies every other request.
gboolean permissionRequest(WebViewDelegate& delegate, WebKitWebView* view,
                           WebKitPermissionRequest* request) noexcept {
  if (!WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
    return FALSE;
  }
  const gchar* uri = webkit_web_view_get_uri(view);
  if (delegate.allowsNotifications(uri ? std::optional<std::string>(uri) : std::nullopt)) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

// With the delegate gone, nobody allows a notification.
gboolean unheardPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request) noexcept {
  if (!WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
    return FALSE;
  }
  webkit_permission_request_deny(request);
  return TRUE;
}

// A page's notification goes to the delegate, and so does its end. One it does not show is
// closed, so that the web view lets it go; the web view never shows one its own way.
gboolean showNotification(const std::shared_ptr<WebViewDelegate>& delegate, WebKitWebView*,
                          WebKitNotification* notification) noexcept {
  const std::uint64_t id = webkit_notification_get_id(notification);
  const gchar* title = webkit_notification_get_title(notification);
  const gchar* body = webkit_notification_get_body(notification);
  const gchar* tag = webkit_notification_get_tag(notification);
  PageNotification shown{
      id, title ? title : "", body ? body : "", tag ? tag : "",
      [kept = glib::retainGRef(notification)] { webkit_notification_clicked(kept.get()); }};
  if (!delegate->showPageNotification(shown)) {
    webkit_notification_close(notification);
    return TRUE;
  }
  // The notification keeps its id; the delegate hears its end by that.
  glib::connectWeak(
      notification, "closed", std::weak_ptr(delegate),
      +[](WebViewDelegate& owner, WebKitNotification* closed) noexcept {
        owner.pageNotificationClosed(webkit_notification_get_id(closed));
      });
  return TRUE;
}

gboolean unheardNotification(WebKitWebView*, WebKitNotification* notification) noexcept {
  webkit_notification_close(notification);
  return TRUE;
}

}  // namespace

void connectPageServices(WebKitWebView* view, const std::weak_ptr<WebViewDelegate>& delegate) {
  watchWheelZoom(view, delegate);
  glib::connectWeak(view, "show-notification", delegate, showNotification, unheardNotification);
  glib::connectWeak(view, "permission-request", delegate, permissionRequest,
                    unheardPermissionRequest);
}

void setSpellChecking(WebKitWebContext* context, const std::vector<std::string>& languages) {
  std::vector<const gchar*> names;
  for (const std::string& language : languages) {
    names.push_back(language.c_str());
  }
  names.push_back(nullptr);
  webkit_web_context_set_spell_checking_enabled(context, !languages.empty());
  if (!languages.empty()) {
    webkit_web_context_set_spell_checking_languages(context, names.data());
  }
}

}  // namespace quendrix::platform::webkitgtk
