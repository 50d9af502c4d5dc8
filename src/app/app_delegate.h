#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_services.h"
#include "app/downloads/downloads.h"
#include "app/engine_session/engine_session.h"
#include "app/find_in_page.h"
#include "app/frame_autosave.h"
#include "app/full_screen.h"
#include "app/menu_actions.h"
#include "app/page_care/page_care.h"
#include "app/page_notifications.h"
#include "app/page_requests.h"
#include "app/page_zoom.h"
#include "app/quit_flow.h"
#include "app/surface.h"
#include "app/window_appearance.h"
#include "platform/application.h"
#include "platform/web_view.h"

namespace quendrix::app {

class AppDelegateTestAccess;

// The one application delegate of app mode: it makes the window and the web view that fills
// it, and wires the controllers that own the rest (the engine's session, the care of the page,
// the quit, the downloads, the notifications, the appearance, the zoom, the page's requests,
// the menu's actions) to the platform's calls. Every call arrives on the main thread, and every
// controller is touched only there; handlers on other threads only post to the main queue,
// holding their controller weakly.
class AppDelegate final : public platform::ApplicationDelegate,
                          public platform::WebViewDelegate,
                          public std::enable_shared_from_this<AppDelegate> {
 public:
  // Nothing is shown or started until the application has finished launching.
  static std::shared_ptr<AppDelegate> create(AppServices services);
  ~AppDelegate() override;
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

  // ApplicationDelegate.
  void openURLs(const std::vector<std::string>& urls) override;
  void applicationWillFinishLaunching() override;
  void applicationDidFinishLaunching() override;
  void applicationWillQuit() override;
  void applicationWillTerminate() override;
  bool applicationShouldTerminateAfterLastWindowClosed() override;
  void applicationQuitRequested(platform::QuitRequest request) override;
  void performMenuAction(platform::MenuAction action) override;
  void notificationActivated(const std::string& id, bool button) override;

  // The one Reload, of the menu, Ctrl+R, the hang question and the status pages' button.
  void reload();

  // Once the application has terminated and its window and name are gone: gives the engine's
  // process group, asked to end, up to `limit` to do so, then kills what is left.
  void waitForEngineEnd(std::chrono::milliseconds limit) const;

  // One step of quitting: while downloads run, asks whether to stop them; `proceed` runs with
  // true to go on quitting, false to stay. Without downloads it runs at once with true.
  void askToQuitDuringDownloads(std::function<void(bool proceed)> proceed);

  // WebViewDelegate.
  platform::NavigationPolicy decidePolicyForNavigation(
      const platform::NavigationAction& action) override;
  void createWebViewForNavigation(const platform::NavigationAction& action) override;
  void userDidInteract() override;
  void didCommitNavigation() override;
  void runOpenPanel(FileChooserCompletion completion) override;
  void runScriptDialog(const platform::ScriptDialogRequest& request,
                       ScriptDialogCompletion completion) override;
  void didReceiveScriptMessage(const platform::ScriptMessageBody& body) override;
  void didReceiveConsoleMessage(const std::string& text) override;
  void decideDownloadDestination(std::shared_ptr<platform::Download> download,
                                 const std::string& suggestedFilename) override;
  bool wheelWithPrimaryModifier(double deltaY) override;
  bool allowsNotifications(const std::optional<std::string>& pageURL) override;
  bool showPageNotification(const platform::PageNotification& notification) override;
  void pageNotificationClosed(std::uint64_t id) override;
  void webProcessEnded(platform::WebProcessEnd end) override;
  void webProcessResponsivenessChanged(bool responsive) override;
  void didFinishLoad(const std::optional<std::string>& url) override;
  bool didFailLoad(const std::string& url, platform::LoadFailure failure) override;
  void webViewDidClose() override;
  void beforeUnloadQuestionShown() override;

 private:
  friend class AppDelegateTestAccess;

  explicit AppDelegate(AppServices services);

  void startEngine();
  // The engine's address, once it is known.
  std::optional<std::string> engineURL() const;
  void showMessage(std::string_view message);
  void applyTheme(std::string_view value);
  void buildMenu();
  // The window and the web view, made once the application has launched.
  void createWebView();
  void createWindow();
  // Every menu action and what performs it.
  MenuActions menuTable();

  const std::shared_ptr<const AppServices> services;
  const std::shared_ptr<Surface> surface = std::make_shared<Surface>();
  std::shared_ptr<FrameAutosave> frameAutosave;  // saves while the window exists
  const std::shared_ptr<EngineSession> engineSession;
  const std::shared_ptr<PageCare> pageCare;
  const std::shared_ptr<QuitFlow> quitFlow;
  const std::shared_ptr<Downloads> downloads;
  const std::shared_ptr<PageNotifications> notifications;
  const std::shared_ptr<WindowAppearance> appearance;
  PageZoom zoom;
  const std::shared_ptr<FindInPage> find;
  FullScreen fullScreen;
  const std::shared_ptr<PageRequests> pageRequests;
  const MenuActions menuActions;
};

}  // namespace quendrix::app
