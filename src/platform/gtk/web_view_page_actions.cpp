#include "platform/gtk/web_view_adapter.h"

#include "platform/gtk/page_printing.h"
#include "platform/gtk/page_services.h"

// The web view's zoom, printing and notification permission.

namespace quendrix::platform::gtk {

void WebViewAdapter::setZoom(double factor) {
  webkit_web_view_set_zoom_level(view_.get(), factor);
}

void WebViewAdapter::print() {
  printPage(view_.get());
}

void WebViewAdapter::allowNotifications(const std::string& url) {
  allowNotificationsFrom(context_.get(), url);
}

}  // namespace quendrix::platform::gtk
