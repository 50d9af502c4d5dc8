#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/menu.h"
#include "platform/web_view.h"
#include "platform/window.h"

namespace quendrix::platform {

// The application's name as the user reads it (window and dialog titles, the about dialog), and
// its identifier: the session bus name, the window class, the desktop entry and the icon.
inline constexpr const char* applicationName = "Quendrix";
inline constexpr const char* applicationId = "app.quendrix.Quendrix";

// Who asks the application to quit.
enum class QuitRequest {
  user,     // the menu's Quit or its key, the application's quit action
  session,  // SIGTERM, SIGHUP, SIGINT: the session is ending, nobody is asked
};

// What the application object tells its delegate. Every call arrives on the main thread.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  // The process is the session's instance and nothing is shown yet.
  virtual void applicationWillFinishLaunching() = 0;
  virtual void applicationDidFinishLaunching() = 0;
  // The application is about to quit, its windows still up: whatever dialog it has open is
  // ended now, before anything is torn down.
  virtual void applicationWillQuit() = 0;
  virtual void applicationWillTerminate() = 0;
  virtual bool applicationShouldTerminateAfterLastWindowClosed() = 0;
  // A request to quit; the delegate ends the application with terminate once it is ready.
  virtual void applicationQuitRequested(QuitRequest request) = 0;
  // Links of the application's own scheme, each as the exact text it was opened with.
  virtual void openURLs(const std::vector<std::string>& urls) = 0;
  // An item of the main menu was chosen, by pointer or by its key equivalent.
  virtual void performMenuAction(MenuAction action) = 0;
  // A desktop notification of the application was clicked, or its button.
  virtual void notificationActivated(const std::string& /*id*/, bool /*button*/) {}
};

// The application object: its event loop, its menu and the toolkit's windows and web views.
class Application {
 public:
  virtual ~Application() = default;
  virtual void activateIgnoringOtherApps() = 0;
  // Whether the event loop runs; false once the application is terminating.
  virtual bool isRunning() const = 0;
  // Renders the menu table as the application's menu bar; every chosen item goes to the
  // delegate.
  virtual void installMainMenu(std::span<const Menu> menu) = 0;
  // Whether a page runs that keys can reach; while none does, the items that act when no page
  // runs take their keys before the web view.
  virtual void setPageRunning(bool running) = 0;
  virtual std::shared_ptr<Window> createWindow(const WindowDescription& description) = 0;
  // The delegate answers the web view's navigations, its user interface and the messages
  // posted under the names of the configuration.
  virtual std::shared_ptr<WebView> createWebView(const WebViewConfiguration& configuration,
                                                 std::weak_ptr<WebViewDelegate> delegate) = 0;
  virtual void orderFrontStandardAboutPanel() = 0;
  // Every window of the application out of sight.
  virtual void hide() = 0;
  // Takes every window off the screen and gives up the application's name, so that a start
  // from now on opens a window of its own, while the loop runs on until terminate.
  virtual void withdraw() = 0;
  // Ends the event loop the ordinary way: the delegate hears applicationWillTerminate.
  virtual void terminate() = 0;
};

}  // namespace quendrix::platform
