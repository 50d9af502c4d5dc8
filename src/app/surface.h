#pragma once

#include <memory>

#include "platform/web_view.h"
#include "platform/window.h"

namespace quendrix::app {

// The window and the web view that fills it, once the application has made them: the delegate
// sets them at launch, and the controllers read them (each may find either missing).
struct Surface {
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<platform::WebView> webView;
};

}  // namespace quendrix::app
