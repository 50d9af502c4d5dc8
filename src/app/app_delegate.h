#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/url/url.hpp>

#include "app/frame_autosave.h"
#include "app/page_recovery.h"
#include "keychain/keychain_bridge.h"
#include "keychain/keychain_store.h"
#include "links/held_links.h"
#include "platform/appearance.h"
#include "platform/application.h"
#include "platform/desktop.h"
#include "platform/frame_store.h"
#include "platform/http.h"
#include "platform/main_queue.h"
#include "platform/panels.h"
#include "platform/shell_log.h"
#include "platform/web_view.h"
#include "platform/window.h"
#include "platform/workspace.h"
#include "runtime/process.h"
#include "webhost/downloads.h"

namespace quendrix::app {

class AppDelegateTestAccess;

// What app mode runs on: the desktop's services and what the shell adds to them. Every service
// is shared, so that work posted by a handler that outlives the delegate still finds its queue
// and its application.
struct AppServices : platform::DesktopServices {
  std::shared_ptr<keychain::KeychainStore> keychainStore;
  std::optional<std::filesystem::path> resourceFolder;  // nothing: the engine is never started
  std::filesystem::path homeFolder;
  // Where the engine's diagnostics and the shell's failures go; nothing keeps none.
  std::shared_ptr<platform::ShellLog> log;
  // The clock that page recovery reads.
  std::function<std::chrono::steady_clock::time_point()> now = std::chrono::steady_clock::now;
};

// The one application delegate of app mode: it owns the window, the web view that fills it,
// the keychain bridge, the engine process and the engine's address. Every call arrives on the
// main thread, and every field is read and written only there; handlers on other threads only
// post to the main queue, holding the delegate weakly.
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
  void applicationWillTerminate() override;
  bool applicationShouldTerminateAfterLastWindowClosed() override;
  void applicationQuitRequested(platform::QuitRequest request) override;
  void performMenuAction(platform::MenuAction action) override;

  // The menu's Reload: the web view's current page again; a status page is shown again, and
  // after a page crash the engine's page is tried again.
  void reload();

  // Once the application has terminated and its window and name are gone: gives the engine's
  // process group, asked to end, up to `limit` to do so, then kills what is left.
  void waitForEngineEnd(std::chrono::milliseconds limit) const;

  // WebViewDelegate.
  platform::NavigationPolicy decidePolicyForNavigation(
      const std::optional<std::string>& url) override;
  void createWebViewForNavigation(const std::optional<std::string>& url) override;
  void runOpenPanel(FileChooserCompletion completion) override;
  void runJavaScriptAlertPanel(const std::string& message) override;
  void didReceiveScriptMessage(const platform::ScriptMessageBody& body) override;
  void decideDownloadDestination(std::shared_ptr<platform::Download> download,
                                 const std::string& suggestedFilename) override;
  void webProcessEnded(platform::WebProcessEnd end) override;
  void webProcessResponsivenessChanged(bool responsive) override;
  void didFinishLoad(const std::optional<std::string>& url) override;
  void webViewDidClose() override;
  void beforeUnloadQuestionShown() override;

 private:
  friend class AppDelegateTestAccess;

  explicit AppDelegate(AppServices services);

  // Quitting: dialogs dismissed, the page asked (unless the session ends), the page closed,
  // then the application terminated.
  void requestQuit(bool askPage);
  bool windowShouldClose();
  void dismissOpenDialogs();
  void closePage();
  void terminateApplication();

  void buildMenu();
  void applyTheme(std::string_view value);
  void showMessage(std::string_view message);
  void startEngine();
  // The engine's page, once its address is known.
  void loadEnginePage();
  // A hung page: asks whether to wait or reload, once it has hung long enough.
  void askAboutHang(unsigned hang);

  // Posted by the engine's handlers; main thread.
  void engineAddressFound(const boost::urls::url& address);
  void engineEnded(runtime::Termination termination);
  void engineOutputEnded();  // end of file on its output before the address
  // A diagnostic line of the engine, bounded already: into the log without the token.
  void logEngineLine(const std::string& line);
  void logHeldEngineLines();
  void decideEngineEnd();
  void showStopPage();

  // The links of one delivery, as they take effect once the engine's page has loaded.
  void handleLinks(const std::vector<std::string>& urls);
  void requestAccountLink(const std::string& link);

  // Downloads: the data of each goes into its temporary file until it has ended.
  void downloadChosen(std::shared_ptr<platform::Download> download,
                      std::optional<std::filesystem::path> target);
  void downloadEnded(unsigned identifier, bool complete);
  // Quitting interrupts what is still being written: it is stopped and its temporary file goes.
  void stopDownloads();

  const AppServices services;

  std::shared_ptr<platform::Window> window;
  std::shared_ptr<FrameAutosave> frameAutosave;  // after the window: saves while it exists
  std::shared_ptr<platform::WebView> webView;
  const std::shared_ptr<keychain::KeychainBridge> keychain;
  std::unique_ptr<runtime::Task> engine;
  std::optional<boost::urls::url> engineURL;  // set once, never cleared
  // The stop page is up. The two engine handlers post from different threads, so an address
  // printed just before a crash can arrive after the stop page; it must not cover it.
  bool stopShown = false;
  // How the engine ended, once it has; whether its output has reached its end before the
  // address; and whether the end has been judged (once).
  std::optional<runtime::Termination> engineTermination;
  bool engineOutputClosed = false;
  bool engineEndDecided = false;
  // The engine's diagnostics from before its address, which tells the token to take out.
  std::vector<std::string> heldEngineLines;
  static constexpr std::size_t heldEngineLineLimit = 200;
  static constexpr std::chrono::milliseconds outputDrainLimit{1000};
  // The engine was asked to start; it is started once.
  bool engineStarted = false;
  // A status page asked for before the web view existed.
  std::optional<std::string> pendingMessage;
  // The status page the view shows, nothing while it shows the engine's page; whether it is
  // the one after a page crash, which Reload answers by trying the engine's page again.
  std::optional<std::string> shownStatus;
  bool pageStopped = false;
  PageRecovery pageRecovery;
  enum class QuitStage { running, askingPage, closingPage, terminating };
  QuitStage quitStage = QuitStage::running;
  unsigned quitAsks = 0;              // each request to the page has its number
  bool beforeUnloadQuestion = false;  // the page put its leave-page question to the user
  static constexpr std::chrono::milliseconds pageAnswerLimit{2000};
  static constexpr std::chrono::milliseconds pageCloseLimit{1000};
  // Links that came before the engine's page first loaded.
  links::HeldLinks heldLinks;
  // The web process hangs; each hang has its number, so that a question armed for an earlier
  // one is dropped.
  bool pageHangs = false;
  unsigned hangCount = 0;
  // The web view paints its own background in the theme's colour.
  bool opaqueWebView = false;
  struct OngoingDownload {
    std::shared_ptr<platform::Download> download;
    webhost::DownloadFiles files;
  };
  std::map<unsigned, OngoingDownload> downloads;
  unsigned nextDownload = 1;
};

}  // namespace quendrix::app
