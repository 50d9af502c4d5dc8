#include "platform/gtk/web_view_adapter.h"

#include "platform/gtk/page_printing.h"

// The web view's zoom and printing.

namespace quendrix::platform::gtk {

void WebViewAdapter::setZoom(double factor) {
  webkit_web_view_set_zoom_level(view_.get(), factor);
}

void WebViewAdapter::print() {
  printPage(view_.get());
}

}  // namespace quendrix::platform::gtk
