#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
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

// A posted message body: its text when it is a string, nothing for any other type.
using ScriptMessageBody = std::optional<std::string>;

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
};

// What the web view asks of its owner: its navigations, its user interface and its posted
// messages. Every call arrives on the main thread.
class WebViewDelegate {
 public:
  using FileChooserCompletion =
      std::function<void(std::optional<std::vector<std::filesystem::path>> files)>;

  virtual ~WebViewDelegate() = default;
  // Before every navigation in every frame, redirects included; answered at once.
  virtual NavigationPolicy decidePolicyForNavigation(const std::optional<std::string>& url) = 0;
  // A request for a new window; the web view never gets one.
  virtual void createWebViewForNavigation(const std::optional<std::string>& url) = 0;
  // A file input wants files; the completion runs later, exactly once (nothing = cancelled).
  virtual void runOpenPanel(FileChooserCompletion completion) = 0;
  // An alert; returns once it has been dismissed.
  virtual void runJavaScriptAlertPanel(const std::string& message) = 0;
  // A message posted to the one script message handler.
  virtual void didReceiveScriptMessage(const ScriptMessageBody& body) = 0;
  // The page started a download; `suggestedFilename` is the name its response suggests, as
  // sent (it may name folders, or nothing). The download waits until the delegate answers it.
  virtual void decideDownloadDestination(std::shared_ptr<Download> download,
                                         const std::string& suggestedFilename) = 0;
  // The web process of the view ended; the view shows nothing live until it loads again.
  virtual void webProcessEnded(WebProcessEnd end) = 0;
  // The web process stopped answering, or answers again.
  virtual void webProcessResponsivenessChanged(bool responsive) = 0;
  // A load of the main frame has finished, or failed and ended; the URL the view shows.
  virtual void didFinishLoad(const std::optional<std::string>& url) = 0;
  // The page agreed to close (after tryClose: its beforeunload let it, or the user chose to
  // leave).
  virtual void webViewDidClose() = 0;
  // The page's beforeunload put its leave-page question to the user.
  virtual void beforeUnloadQuestionShown() = 0;
};

struct WebViewConfiguration {
  std::vector<std::string> scriptMessageHandlerNames;
  // Whether pages go through the accelerated compositor; the platform's default when they do.
  bool acceleratedCompositing = true;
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
  virtual void executeEditingCommand(EditingCommand command) = 0;
  // Ends the web process now (a hung one too); the delegate hears endedByOwner.
  virtual void terminateWebProcess() = 0;
  // Asks the page whether it may close: its beforeunload may put the leave-page question. The
  // delegate hears webViewDidClose when it may; nothing when the user stays.
  virtual void tryClose() = 0;
  // Closes the page without asking: its pagehide and unload handlers run, and what they store
  // is handed on. `closed` runs once on the main thread when that is done, within `limit`.
  virtual void close(std::chrono::milliseconds limit, std::function<void()> closed) = 0;
};

}  // namespace quendrix::platform
