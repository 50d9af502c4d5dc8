#pragma once

#include <memory>

#include "platform/web_view.h"
#include "platform/webkitgtk/webkit.h"

namespace quendrix::platform::webkitgtk {

// Every key press and click on the view tells the delegate that the user acts; the page gets
// them as ever. Signals on GTK 3, controllers in the capture phase on GTK 4.
void watchUserInput(WebKitWebView* view, const std::weak_ptr<WebViewDelegate>& delegate);

// The wheel with Ctrl alone goes to the delegate before the page.
void watchWheelZoom(WebKitWebView* view, const std::weak_ptr<WebViewDelegate>& delegate);

}  // namespace quendrix::platform::webkitgtk
