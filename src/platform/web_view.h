#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/appearance.h"

namespace quendrix::platform {

enum class NavigationPolicy { cancel = 0, allow = 1 };

// How a web view's web process ended.
enum class WebProcessEnd {
  crashed,
  exceededMemory,
  endedByOwner,  // terminateWebProcess
};

// Why a load of the main frame ended without its page.
enum class LoadFailure {
  cancelled,    // another load took its place, or it was stopped
  interrupted,  // a policy decision ended it: a download, a navigation refused
  failed,       // the page could not be had: nothing listens, the network failed
};

// A posted message body: its text when it is a string, nothing for any other type.
using ScriptMessageBody = std::optional<std::string>;

// A navigation the web view is about to perform, or a page's request for a new window.
struct NavigationAction {
  std::optional<std::string> url;  // the request's, absent when it has none
  bool userGesture = false;        // the web view marks it as the answer to the user's input
  bool redirect = false;           // the server or the page sent an earlier request on here
  bool operator==(const NavigationAction&) const = default;
};

// The dialogs a page's script raises; the script waits for the answer.
enum class ScriptDialogKind { alert, confirm, prompt, beforeUnload };

struct ScriptDialogRequest {
  ScriptDialogKind kind = ScriptDialogKind::alert;
  std::string_view message;      // the page's, as long as it is: only valid during the call
  std::string_view defaultText;  // prompt only
};

// What the page's script gets back: confirm and beforeUnload read `confirmed` (true: OK, or
// leave the page), prompt reads `text` (nothing: null); alert reads nothing.
struct ScriptDialogAnswer {
  bool confirmed = false;
  std::optional<std::string> text;
  bool operator==(const ScriptDialogAnswer&) const = default;
};

struct UrlRequest {
  std::string url;  // loaded under the protocol's own caching rules and timeouts
  bool operator==(const UrlRequest&) const = default;
};

// The editing commands a page's focused element answers.
enum class EditingCommand { undo, redo, cut, copy, paste, selectAll };

// A download the page started, held by the platform until it is told where the data goes or
// that it is not wanted. Nothing is written before writeTo.
class Download {
 public:
  // True once the data is all in the file; false when the download failed or was stopped.
  using Ended = std::function<void(bool complete)>;

  virtual ~Download() = default;
  // The data goes into `file`, an empty file the caller has made for it. `ended` runs once, on
  // the main thread; at once with false when the download has failed already.
  virtual void writeTo(const std::filesystem::path& file, Ended ended) = 0;
  // Stops the download; nothing more is written.
  virtual void cancel() = 0;
  // How much of it has arrived, from 0 to 1, as it comes in; on the main thread.
  using Progress = std::function<void(double fraction)>;
  virtual void observeProgress(Progress progress) = 0;
};

// A notification the page asked to show.
struct PageNotification {
  std::uint64_t id = 0;  // the page's, until it closes
  std::string title;
  std::string body;
  std::string tag;  // a later one with the same tag replaces it; empty: none
  // Tells the page that the user clicked it.
  std::function<void()> clicked;
};

// What the web view asks of its owner: its navigations, its user interface and its posted
// messages. Every call arrives on the main thread.
class WebViewDelegate {
 public:
  using FileChooserCompletion =
      std::function<void(std::optional<std::vector<std::filesystem::path>> files)>;
  // Runs exactly once; a completion dropped unanswered answers as a cancelled dialog.
  using ScriptDialogCompletion = std::function<void(const ScriptDialogAnswer& answer)>;

  virtual ~WebViewDelegate() = default;
  // Before every navigation in every frame, redirects included; answered at once.
  virtual NavigationPolicy decidePolicyForNavigation(const NavigationAction& action) = 0;
  // A request for a new window; the web view never gets one.
  virtual void createWebViewForNavigation(const NavigationAction& action) = 0;
  // The user pressed a key or a button in the view: what follows answers a new gesture.
  virtual void userDidInteract() = 0;
  // The main frame has begun showing a new document.
  virtual void didCommitNavigation() = 0;
  // A file input wants files; the completion runs later, exactly once (nothing = cancelled).
  virtual void runOpenPanel(FileChooserCompletion completion) = 0;
  // A dialog of the page's script; returns at once, the completion answers it later.
  virtual void runScriptDialog(const ScriptDialogRequest& request,
                               ScriptDialogCompletion completion) = 0;
  // A message posted to the one script message handler by the main frame's document.
  virtual void didReceiveScriptMessage(const ScriptMessageBody& body) = 0;
  // A message the main frame's script wrote to its console, its arguments joined by spaces,
  // as the page wrote it; only when the configuration asks for them.
  virtual void didReceiveConsoleMessage(const std::string& /*text*/) {}
  // The page started a download; `suggestedFilename` is the name its response suggests, as
  // sent (it may name folders, or nothing). The download waits until the delegate answers it.
  virtual void decideDownloadDestination(std::shared_ptr<Download> download,
                                         const std::string& suggestedFilename) = 0;
  // The wheel turned over the page with the primary modifier held (negative up, one per
  // notch). Whether the turn was taken; the page gets one that was not.
  virtual bool wheelWithPrimaryModifier(double /*deltaY*/) { return false; }
  // The page at `pageURL` asks to show notifications; whether it may. Every other permission
  // is denied without asking.
  virtual bool allowsNotifications(const std::optional<std::string>& /*pageURL*/) { return false; }
  // The page shows a notification (whose permission it has); whether it is shown. One that is
  // not is closed at once, and the page hears so; the web view never shows it its own way.
  virtual bool showPageNotification(const PageNotification& /*notification*/) { return false; }
  // The page closed it, or it went away with its page.
  virtual void pageNotificationClosed(std::uint64_t /*id*/) {}
  // The web process of the view ended; the view shows nothing live until it loads again.
  virtual void webProcessEnded(WebProcessEnd end) = 0;
  // The web process stopped answering, or answers again.
  virtual void webProcessResponsivenessChanged(bool responsive) = 0;
  // A load of the main frame has finished, or failed and ended; the URL the view shows.
  virtual void didFinishLoad(const std::optional<std::string>& url) = 0;
  // A load of the main frame at `url` ended without its page, before didFinishLoad. Whether
  // the delegate shows a page of its own in its place; the web view's error page otherwise.
  virtual bool didFailLoad(const std::string& /*url*/, LoadFailure /*failure*/) { return false; }
  // The page agreed to close (after tryClose: its beforeunload let it, or the user chose to
  // leave).
  virtual void webViewDidClose() = 0;
  // The page's beforeunload put its leave-page question to the user.
  virtual void beforeUnloadQuestionShown() = 0;
};

// What an entry of a page's context menu does, as the logic names it.
enum class ContextMenuEntry {
  openInNewWindow,  // a link, an image, a frame, a video or an audio
  openLink,         // in the view
  download,         // a link, an image, a video or an audio, to a file
  copy,             // a link, an image or its address, a video's or an audio's address
  mediaControls,    // play, pause, mute, loop, the controls, full screen
  navigation,       // back, forward, stop, reload
  editing,          // cut, copy, paste, delete, select all, text style, input methods, emoji
  spelling,         // guesses, ignore, learn
  inspectElement,
  other,  // the page's own entries, and every entry of the web view's the list does not name
};

struct WebViewConfiguration {
  std::vector<std::string> scriptMessageHandlerNames;
  // Whether pages go through the accelerated compositor; the platform's default when they do.
  bool acceleratedCompositing = true;
  // Bodies longer than this many bytes may be dropped before they reach the delegate.
  std::optional<std::size_t> maximumMessageSize = std::nullopt;
  // Spelling is checked in text fields in these languages ("de_DE"); none: not checked.
  std::vector<std::string> spellingLanguages = {};
  // The only entries the page's context menu keeps; nothing: the web view's menu as it is.
  std::optional<std::vector<ContextMenuEntry>> contextMenuEntries = std::nullopt;
  // Whether only the main frame's document has the message handlers; every frame's otherwise.
  bool messagesFromMainFrameOnly = false;
  // Whether the web view's inspector can be opened; it cannot otherwise.
  bool inspectable = false;
  // Whether what the main frame's script writes to its console reaches the delegate.
  bool consoleMessages = false;
};

class WebView {
 public:
  virtual ~WebView() = default;
  // Without a background of its own the view shows what is behind it.
  virtual void setDrawsBackground(bool draws) = 0;
  // An opaque background of this colour behind the page.
  virtual void setBackgroundColor(const Color& color) = 0;
  // An HTML document with no base URL: no origin, relative references resolve to nothing.
  virtual void loadHTMLString(const std::string& html) = 0;
  virtual void load(const UrlRequest& request) = 0;
  // Runs a script in the page; its result and errors are not looked at.
  virtual void evaluateJavaScript(const std::string& script) = 0;
  virtual void reload() = 0;
  // The address of the main frame's document; nothing before the first load.
  virtual std::optional<std::string> url() const = 0;
  // The title of the main frame's document; nothing while it has none.
  virtual std::optional<std::string> title() const = 0;
  virtual void executeEditingCommand(EditingCommand command) = 0;
  // Finding text in the page, ignoring case and wrapping around: a new search highlights the
  // first match and counts them all; next and previous move the highlight; finishing takes it
  // away. The observer hears each count (0 when the text is not there).
  virtual void findText(const std::string& text) = 0;
  virtual void findNext() = 0;
  virtual void findPrevious() = 0;
  virtual void finishFind() = 0;
  virtual void setFindCountObserver(std::function<void(unsigned)> observer) = 0;
  // The page's zoom: 1 for its actual size.
  virtual void setZoom(double factor) = 0;
  // Shows the print dialog for the page, modal to its window, and prints what the user chose
  // there on white paper, whatever the window's look; returns at once. Print to File proposes
  // `fileName` in the user's documents folder.
  virtual void print(const std::string& fileName) = 0;
  // Ends the web process now (a hung one too); the delegate hears endedByOwner.
  virtual void terminateWebProcess() = 0;
  // Opens the web view's inspector on the page; nothing unless the configuration made it
  // inspectable.
  virtual void showInspector() = 0;
  // Sends the web process a request that only its main thread answers; `answered` runs on the
  // main thread once it has (or once the process has gone), never while it is busy.
  virtual void askForAnswer(std::function<void()> answered) = 0;
  // Asks the page whether it may close: its beforeunload may put the leave-page question. The
  // delegate hears webViewDidClose when it may; nothing when the user stays.
  virtual void tryClose() = 0;
  // Closes the page without asking: its pagehide and unload handlers run, and what they store
  // is handed on. `closed` runs once on the main thread when that is done, within `limit`.
  virtual void close(std::chrono::milliseconds limit, std::function<void()> closed) = 0;
};

}  // namespace quendrix::platform
