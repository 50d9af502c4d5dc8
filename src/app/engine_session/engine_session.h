#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/url/url.hpp>

#include "app/app_services.h"
#include "app/surface.h"
#include "keychain/keychain_bridge.h"
#include "links/held_links.h"
#include "runtime/main_queue.h"
#include "runtime/pipe.h"
#include "runtime/process.h"
#include "supervisor/engine_diagnostics.h"

namespace quendrix::app {

class AppDelegateTestAccess;

// The engine's session: its launch with the keychain attached, the address it prints, its
// diagnostics into the log without the token, the judgement of its end (once), and the links
// that wait for its page. Main thread only; its reader and waiter threads only post to the main
// queue, holding the session weakly.
class EngineSession : public std::enable_shared_from_this<EngineSession> {
 public:
  // What the session asks of the page on screen.
  struct Page {
    std::function<void(std::string_view message)> showMessage;
    // The engine's page, once its address is known.
    std::function<void()> loadEnginePage;
  };

  EngineSession(std::shared_ptr<const AppServices> services, std::shared_ptr<const Surface> surface,
                Page page);

  // Starts the engine, once; without a resource folder nothing is started.
  void start();
  // The engine's address: set once, never cleared.
  const std::optional<boost::urls::url>& url() const { return url_; }
  // The application terminates: the engine's process group is asked to end, unawaited, and
  // what the log still holds goes out.
  void applicationWillTerminate();
  // Gives the engine's process group, asked to end, up to `limit` to do so, then kills what is
  // left.
  void waitForEnd(std::chrono::milliseconds limit) const;

  // The links of one delivery: until the engine's page has first loaded they wait for it, and
  // they go if the engine stops first.
  void openURLs(const std::vector<std::string>& urls);
  // What the engine's page wrote to its console: into the log as "page: TEXT", without the
  // token, at most as many lines a minute as the engine's. Any other page's is dropped.
  void logPageLine(const std::string& text);
  // A page finished loading; only the engine's own (never a status page) releases the links.
  void pageLoaded(const std::optional<std::string>& url, bool statusPageShown);

 private:
  friend class AppDelegateTestAccess;

  // What reads the engine's output on the reader's thread: it only posts to the main queue.
  static runtime::ReadEnd::Handler outputReader(
      std::weak_ptr<EngineSession> weakSelf, std::shared_ptr<runtime::MainQueue> mainQueue,
      std::function<void(supervisor::Diagnostic)> postLine, bool logs);

  // Posted by the engine's handlers.
  void addressFound(const boost::urls::url& address);
  void ended(runtime::Termination termination);
  void outputEnded();  // end of file on its output before the address
  // The last line before the address that looked like one.
  void quoteAddressLikeLine(std::string line);
  // The time for the address is up: the log says so if it has not come.
  void addressWaitEnded();
  // Diagnostics of the engine, bounded already: into the log under the shared rate, without
  // the token.
  void logLine(supervisor::Diagnostic item);
  void keepLine(std::string line);
  void logHeldLines();
  void decideEnd();
  void showStopPage();

  void handleLinks(const std::vector<std::string>& urls);
  void requestAccountLink(const std::string& link);

  const std::shared_ptr<const AppServices> services_;
  const std::shared_ptr<const Surface> surface_;
  const Page page_;
  const std::shared_ptr<keychain::KeychainBridge> keychain_;
  std::unique_ptr<runtime::Task> engine_;
  std::optional<boost::urls::url> url_;
  bool started_ = false;
  // The stop page is up. The two engine handlers post from different threads, so an address
  // printed just before a crash can arrive after the stop page; it must not cover it.
  bool stopShown_ = false;
  // How the engine ended, once it has; whether its output has reached its end before the
  // address; and whether the end has been judged (once).
  std::optional<runtime::Termination> termination_;
  bool outputClosed_ = false;
  bool endDecided_ = false;
  // The engine's diagnostics from before its address, which tells the token to take out.
  // The shared rate sees them first, so at most a minute's lines wait; more are left out.
  std::vector<std::string> heldLines_;
  static constexpr std::size_t heldLineLimit = supervisor::diagnosticLinesPerMinute;
  supervisor::LineRate lineRate_{supervisor::diagnosticLinesPerMinute};
  // The engine page's console lines, under a rate of their own alike.
  supervisor::LineRate pageLineRate_{supervisor::diagnosticLinesPerMinute};
  // The last line of its output before the address that looked like one, as the log quotes it.
  std::optional<std::string> addressLikeLine_;
  static constexpr std::chrono::milliseconds outputDrainLimit{1000};
  // Links that came before the engine's page first loaded.
  links::HeldLinks heldLinks_;
};

}  // namespace quendrix::app
