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
#include "app/notification_quota.h"
#include "app/page_dialogs.h"
#include "app/page_recovery.h"
#include "app/zoom.h"
#include "keychain/keychain_bridge.h"
#include "keychain/keychain_store.h"
#include "links/held_links.h"
#include "platform/appearance.h"
#include "platform/application.h"
#include "platform/desktop.h"
#include "platform/frame_store.h"
#include "platform/http.h"
#include "platform/panels.h"
#include "platform/shell_log.h"
#include "platform/web_view.h"
#include "platform/window.h"
#include "platform/workspace.h"
#include "runtime/main_queue.h"
#include "runtime/process.h"
#include "supervisor/engine_diagnostics.h"
#include "webhost/downloads.h"
#include "webhost/navigation_policy.h"
#include "webhost/page_messages.h"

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
  void applicationWillQuit() override;
  void applicationWillTerminate() override;
  bool applicationShouldTerminateAfterLastWindowClosed() override;
  void applicationQuitRequested(platform::QuitRequest request) override;
  void performMenuAction(platform::MenuAction action) override;
  void notificationActivated(const std::string& id, bool button) override;

  // The one Reload, of the menu, Ctrl+R, the hang question and the status pages' button: the
  // page on screen again. A hung page's web process is ended and its address loaded anew; a
  // status page is shown again, and one that stands for a page (after a crash or a failed
  // load) loads that page's address again.
  void reload();

  // Once the application has terminated and its window and name are gone: gives the engine's
  // process group, asked to end, up to `limit` to do so, then kills what is left.
  void waitForEngineEnd(std::chrono::milliseconds limit) const;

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

  // Quitting: dialogs dismissed, then (unless the session ends) a running download and the
  // page asked, the page closed, then the application terminated.
  void requestQuit(bool askPage);
  void askPageToClose();
  bool windowShouldClose();
  void closePage();
  void terminateApplication();

  void buildMenu();
  // The program's own menu actions: reload, zoom, print.
  void performProgramAction(platform::MenuAction action);
  // The zoom stored by an earlier run, or the actual size; applied to the web view.
  void restoreZoom();
  void setZoom(int percent);
  void applyTheme(std::string_view value);
  // Page messages: themes are applied at most once a frame, the last one that came.
  void requestTheme(std::string_view value);
  void requestFolder(webhost::FolderRequest request);
  // Hands a URL the page asked for to the desktop, without the access token.
  void openOutside(const std::string& url);
  // Ends every dialog and panel on screen, before a quit or a close.
  void dismissDialogs();
  void showMessage(std::string_view message);
  void startEngine();
  // The engine's page, once its address is known.
  void loadEnginePage();
  // A page of the engine at `address` (the engine's address when there is none).
  void loadPage(std::optional<std::string> address);  // a copy: it may be missingPage
  // The status page that stands for the page at `address`, whose Reload loads it again.
  void showPageMissing(std::string_view message, std::optional<std::string> address);
  // A hung page: asks whether to wait or reload, once it has hung long enough.
  void askAboutHang(unsigned hang);
  // The user's input is a question to the web process: unanswered for long, the page hangs.
  void askWebProcessForAnswer();
  // Whether the page hangs, from what the web view says and from the user's unanswered input.
  void judgeHang();
  void forgetHang();
  // A click on a download's notification or its button.
  void downloadNotificationActivated(const std::string& id, bool button);
  // A desktop notification that a download has ended, naming its file.
  void noticeDownloadEnd(unsigned identifier, const std::filesystem::path& target, bool complete);

  // Posted by the engine's handlers; main thread.
  void engineAddressFound(const boost::urls::url& address);
  void engineEnded(runtime::Termination termination);
  void engineOutputEnded();  // end of file on its output before the address
  // The time for the address is up: the log says so if it has not come.
  void addressWaitEnded();
  // Diagnostics of the engine, bounded already: into the log under the shared rate, without
  // the token.
  void logEngineLine(supervisor::Diagnostic item);
  void keepEngineLine(std::string line);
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
  void downloadProgressed(unsigned identifier, double fraction);
  // The window's indicator for the downloads that run now.
  void showDownloadProgress();
  // After a download has ended: with none left, a question whether to stop them goes.
  void downloadsMayHaveEnded();

 public:
  // One step of quitting: while downloads run, asks whether to stop them; `proceed` runs with
  // true to go on quitting, false to stay. Without downloads it runs at once with true.
  void askToQuitDuringDownloads(std::function<void(bool proceed)> proceed);

 private:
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
  // The shared rate sees them first, so at most a minute's lines wait; more are left out.
  std::vector<std::string> heldEngineLines;
  static constexpr std::size_t heldEngineLineLimit = supervisor::diagnosticLinesPerMinute;
  supervisor::LineRate engineLineRate{supervisor::diagnosticLinesPerMinute};
  // The last line of its output before the address that looked like one, as the log quotes it.
  std::optional<std::string> addressLikeLine;
  static constexpr std::chrono::milliseconds outputDrainLimit{1000};
  // The engine was asked to start; it is started once.
  bool engineStarted = false;
  // A status page asked for before the web view existed.
  std::optional<std::string> pendingMessage;
  // The status page the view shows, nothing while it shows the engine's page; whether it
  // stands for a page (crashed, or failed to load), which Reload answers by loading that
  // page's address again (the engine's address when it had none).
  std::optional<std::string> shownStatus;
  bool pageStopped = false;
  std::optional<std::string> missingPage;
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
  // What makes it hang: the web view says its process does not answer, or the process has
  // left the user's input unanswered for inputAnswerLimit. Each ask has its number.
  bool processUnresponsive = false;
  bool inputUnanswered = false;
  bool answerAsked = false;
  unsigned answerAsks = 0;
  bool hangQuestionOpen = false;
  // The web view paints its own background in the theme's colour.
  bool opaqueWebView = false;
  struct OngoingDownload {
    std::shared_ptr<platform::Download> download;
    webhost::DownloadFiles files;
    double fraction = 0;
  };
  std::map<unsigned, OngoingDownload> downloads;
  unsigned nextDownload = 1;
  webhost::NavigationGate navigationGate;
  PageDialogs pageDialogs;
  std::optional<std::string> pendingTheme;  // applied on the next frame
  bool folderPanelOpen = false;             // one folder panel at a time
  int zoom = actualSize;                    // percent, one of the zoom steps
  WheelZoom wheelZoom;
  // The page's notifications on the desktop, by notification id: the page's notification it
  // shows now, its tag and what tells the page of a click.
  struct PageNotice {
    std::uint64_t pageId = 0;
    std::string tag;
    std::function<void()> clicked;
  };
  std::map<std::string, PageNotice> pageNotifications;
  NotificationQuota notificationQuota;
  // The folders of the finished downloads, by the id of their notification.
  std::map<std::string, std::filesystem::path> finishedDownloads;
  std::optional<platform::ProgressIndicator> shownProgress;
  // The question whether to quit during downloads is up: what takes it away, and the quit
  // that waits for its answer.
  bool askingToQuit = false;
  platform::Questions::Withdraw withdrawQuitQuestion;
  std::function<void(bool proceed)> quitAfterQuestion;
};

}  // namespace quendrix::app
