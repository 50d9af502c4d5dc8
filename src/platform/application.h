#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/menu.h"
#include "platform/web_view.h"
#include "platform/window.h"

namespace quendrix::platform {

// What the application object tells its delegate. Every call arrives on the main thread.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual void applicationDidFinishLaunching() = 0;
  virtual void applicationWillTerminate() = 0;
  virtual bool applicationShouldTerminateAfterLastWindowClosed() = 0;
  // Links of the application's own scheme, each as the exact text it was opened with.
  virtual void openURLs(const std::vector<std::string>& urls) = 0;
  // The menu's Reload action, wherever the focus is.
  virtual void reload() = 0;
};

// The application object: its event loop, its menu and the toolkit's windows and web views.
class Application {
 public:
  virtual ~Application() = default;
  virtual void activateIgnoringOtherApps() = 0;
  // Whether the event loop runs; false once the application is terminating.
  virtual bool isRunning() const = 0;
  // Renders the menu table as the application's menu bar. Actions whose responder is the
  // program go to the delegate; the others are the platform's own.
  virtual void installMainMenu(std::span<const app::Menu> menu) = 0;
  virtual std::shared_ptr<Window> createWindow(const WindowDescription& description) = 0;
  // The message handler receives posted messages under the names of the configuration.
  virtual std::shared_ptr<WebView> createWebView(const WebViewConfiguration& configuration,
                                                 std::weak_ptr<WebViewDelegate> handler) = 0;
};

}  // namespace quendrix::platform
