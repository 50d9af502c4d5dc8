#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/app/activity_journal.h"
#include "tests/e2e/app/installation.h"
#include "tests/e2e/app/keyboard.h"
#include "tests/e2e/app/private_session.h"
#include "tests/e2e/app/running_app.h"
#include "tests/e2e/app/screen.h"
#include "tests/e2e/app/system_user.h"
#include "tests/support/child_process.h"
#include "tests/support/process_table.h"

namespace quendrix::e2e {

// The shared process helpers, by the names the scenarios use.
using testing::commandName;
using testing::mountNamespace;
using testing::parentOf;
using testing::processGone;
using testing::runTool;
using testing::ToolRun;

// The window's background colours: dark, as at every start, and light.
inline constexpr Rgb darkBackground{22, 17, 14};
inline constexpr Rgb lightBackground{255, 255, 255};
// The text colour of the status pages.
inline constexpr Rgb statusTextColour{0x8E, 0x83, 0x78};

// One scenario: its own X server, bus and keyring, a throwaway home as HOME,
// the built shell laid out with the demo engine (or the fixture engine of tests/support), and a
// watchdog that ends the whole test when it overruns its time.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the scenario under headless weston instead of Xvfb; called before SetUp. There is no
  // seat there: no keyboard, and no window list (Wayland tells clients nothing of others).
  void useWayland() { server_ = DisplayServer::wayland; }
  bool onWayland() const { return server_ == DisplayServer::wayland; }
  // The scenario runs as a system user of its own, with the session's folders, bus and keyring
  // that user's: set before SetUp. Only root can make the user; others skip the scenario.
  void runAsSystemUser() { systemUserWanted_ = true; }
  // A scenario of a system user starts the shell through this program (its path, then
  // arguments that come before the shell's command line), which must end by running the shell
  // in its own process.
  void wrapShell(std::vector<std::string> wrapper) { wrapper_ = std::move(wrapper); }
  // The next starts see `standIn` in place of `folder`; not for a system user's scenario.
  void mountOver(const std::filesystem::path& folder, const std::filesystem::path& standIn) {
    mountOver_ = {standIn, folder};
  }
  // Lays out the fixture engine in place of the demo engine; before the first start.
  void useFixtureEngine();
  std::unique_ptr<RunningApp> start(const std::vector<std::string>& arguments = {});
  // A variable every later start of the shell gets on top of the session's.
  void setShellVariable(const std::string& name, const std::string& value) {
    shellVariables_[name] = value;
  }
  // Runs on the task of every later start before its launch, to take over some of its streams.
  void prepareShell(std::function<void(runtime::Task&)> prepare) {
    prepareShell_ = std::move(prepare);
  }
  // Asks the shell to quit as the session's end does (SIGTERM) and waits for its end.
  std::optional<runtime::Termination> quit(RunningApp& app);
  // Starts the shell a second time with one link: it hands the link to the running one and
  // ends. The run's exit status and output.
  ToolRun forward(const std::string& link);
  // Starts the shell once more with these arguments, with the session's display and bus or
  // without them, and waits for its end.
  ToolRun runShell(const std::vector<std::string>& arguments, bool withDisplay = true,
                   bool withBus = true);
  // The app's one window, once mapped within `limit`.
  std::optional<TopWindow> waitForMainWindow(
      std::chrono::milliseconds limit = std::chrono::seconds(60));
  // The main window that process `shell` made (its _NET_WM_PID), once mapped within `limit`:
  // an X server may give a new client the window ids of one that has gone.
  std::optional<TopWindow> waitForMainWindowOf(pid_t shell, std::chrono::milliseconds limit);
  // The mapped windows of this type ("normal", "dialog").
  std::vector<TopWindow> windowsOfType(const std::string& type);
  // A window of this type and title, once mapped within `limit`.
  std::optional<TopWindow> waitForWindow(const std::string& type, const std::string& name,
                                         std::chrono::milliseconds limit);
  // Polls the screen until `test` holds, within `limit`; the last capture either way. When
  // `name` is given, that capture is kept among the test's screenshots.
  Image waitForScreen(const std::function<bool(const Image&)>& test,
                      std::chrono::milliseconds limit, const std::string& name = {});
  Image capture(const std::string& name = {});
  // Waits until the screen has stopped changing (the page repaints a moment after the DOM
  // changes), at most `limit`, and keeps that capture as `name`.
  Image settle(const std::string& name, std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Keeps the capture as <name>.png in the test's screenshot folder.
  void keep(const Image& image, const std::string& name);

  ActivityJournal journal() const;
  // Waits for the page to report that it has been painted, the `count`th time.
  bool waitForPageReady(std::size_t count = 1,
                        std::chrono::milliseconds limit = std::chrono::seconds(60));

  const std::filesystem::path& root() const { return root_; }
  PrivateSession& session() { return *session_; }
  Screen& screen() { return *screen_; }  // X11 only
  Keyboard& keyboard() { return *keyboard_; }
  Installation& installation() { return *installation_; }
  const std::filesystem::path& screenshots() const { return screenshots_; }

 private:
  // What the sanitizers of a debug build must know about the toolkits under the shell.
  void sanitizerOptions(Environment& environment) const;
  // Makes the folder and everything in it the system user's.
  void giveToSystemUser(const std::filesystem::path& folder);
  void startWatchdog(std::chrono::seconds limit);
  // One screenshot, through the X server or the compositor.
  Image shot();
  void stopWatchdog();

  std::filesystem::path root_;
  std::filesystem::path screenshots_;
  std::optional<std::pair<std::filesystem::path, std::filesystem::path>> mountOver_;
  DisplayServer server_ = DisplayServer::x11;
  bool systemUserWanted_ = false;
  std::unique_ptr<SystemUser> systemUser_;
  std::vector<std::string> wrapper_;
  Environment shellVariables_;
  std::function<void(runtime::Task&)> prepareShell_;
  std::unique_ptr<PrivateSession> session_;
  std::unique_ptr<Screen> screen_;
  std::unique_ptr<Keyboard> keyboard_;
  std::unique_ptr<Installation> installation_;

  std::mutex watchdogMutex_;
  std::condition_variable watchdogStop_;
  bool watchdogStopped_ = false;
  std::thread watchdog_;
};

// Standard error without the blank lines and the warnings GTK gives on a Wayland display with no
// seat (no keyboard, no pointer), which only a headless compositor lacks.
std::string withoutSeatWarnings(const std::string& errors);

// A binary PPM (P6, 8 bits) as pixels; nothing when it is not one or is cut short.
std::optional<Image> imageFromPpm(const std::string& ppm);

// A PNG read back as 8-bit RGB (through ImageMagick's convert); empty when it cannot be read.
Image readPng(const std::filesystem::path& png);

// The rectangle of the page inside the main window: below the title bar and the menu bar,
// inside the window's edges. Meant for sampling, not for measuring.
Rect pageArea(const TopWindow& window);

// The line of a status page: the bounds of everything in `area` that differs from
// `background`, when that is one short line in the status text colour.
std::optional<Rect> statusLine(const Image& image, const Rect& area, Rgb background);

}  // namespace quendrix::e2e
