/*
 * Zoom and title go straight to the WebKit view, while printing is left to the skin's function, if
 * it has one.
 */
#include "platform/webkitgtk/web_view_adapter.h"

// The web view's zoom, title and printing.

namespace quendrix::platform::webkitgtk {

void WebViewAdapter::setZoom(double factor) {
  webkit_web_view_set_zoom_level(view_.get(), factor);
}

std::optional<std::string> WebViewAdapter::title() const {
  const gchar* title = webkit_web_view_get_title(view_.get());
  if (!title) {
    return std::nullopt;
  }
  // Copied, because WebKit owns the string.
  return std::string(title);
}

void WebViewAdapter::print(const std::string& fileName) {
  if (skin_.print) {
    skin_.print(view_.get(), fileName);
  }
}

}  // namespace quendrix::platform::webkitgtk
