// The built executable in app mode under X, with the fixture engine laid out beside a copy of
// it: the window, the instance that forwards links, closing, and the saved frame.

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "runtime/process.h"
#include "tests/support/child_process.h"
#include "tests/support/current_environment.h"
#include "tests/support/poll.h"
#include "tests/support/virtual_display.h"

namespace quendrix {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::pollUntil;
using testing::runTool;

constexpr const char* windowClass = "app.quendrix.Quendrix";

std::string readFile(const fs::path& path) {
  std::ifstream stream(path);
  std::stringstream text;
  text << stream.rdbuf();
  return text.str();
}

struct Geometry {
  int width = 0;
  int height = 0;
  bool operator==(const Geometry&) const = default;
};

// The standard output of an X tool run on the test's display.
std::string toolOutput(const std::string& name, const std::vector<std::string>& arguments,
                       const runtime::Environment& environment) {
  return runTool(name, arguments, environment).output;
}

// The visible windows of the application's class shown by one process, by their X identifiers.
std::vector<std::string> visibleWindows(pid_t pid, const runtime::Environment& environment) {
  std::vector<std::string> windows;
  std::istringstream lines(toolOutput(
      "xdotool",
      {"search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--class", windowClass},
      environment));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) {
      windows.push_back(line);
    }
  }
  return windows;
}

Geometry geometryOf(const std::string& window, const runtime::Environment& environment) {
  Geometry geometry;
  std::istringstream lines(toolOutput("xwininfo", {"-id", window}, environment));
  for (std::string line; std::getline(lines, line);) {
    std::sscanf(line.c_str(), "  Width: %d", &geometry.width);
    std::sscanf(line.c_str(), "  Height: %d", &geometry.height);
  }
  return geometry;
}

class DesktopAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "dbus-daemon", "xdotool", "xwininfo", "xprop"}) {
      if (!testing::findProgram(tool)) {
        GTEST_SKIP() << "needs " << tool << " (tools/install-deps)";
      }
    }
    if (!fs::exists("/usr/bin/node")) {
      GTEST_SKIP() << "needs node";
    }
    root = fs::path(QUENDRIX_BINARY_DIR) / "tests" / "desktop-app" /
           (std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "bin");
    fs::create_directories(root / "share/quendrix/node/bin");
    // A copy, so that the resource folder is found beside this executable and not the build's.
    fs::copy_file(fs::path(QUENDRIX_BINARY_DIR) / "bin/quendrix", root / "bin/quendrix");
    fs::permissions(root / "bin/quendrix", fs::perms::owner_all, fs::perm_options::add);
    fs::create_symlink("/usr/bin/node", root / "share/quendrix/node/bin/node");
    fs::copy(fs::path(QUENDRIX_SOURCE_DIR) / "tests/support/fixture_engine",
             root / "share/quendrix/engine", fs::copy_options::recursive);
    // Nothing here looks at the starting page: the engine gives its address at once.
    std::ofstream(root / "share/quendrix/engine/release") << "go\n";
    engineLog = root / "share/quendrix/engine/log.txt";
    frames = root / "state/quendrix/window-frames.ini";

    // The test bus changes the process's own environment; the shells get the session's.
    static const runtime::Environment session = testing::currentEnvironment();
    environment = session;
    // A bus of its own, so that tests running side by side are each the only instance.
    bus = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus);
    environment["DBUS_SESSION_BUS_ADDRESS"] = g_test_dbus_get_bus_address(bus);
    // And an X server of its own: keys typed here reach only this test's window.
    ASSERT_TRUE(startDisplay());
    environment["DISPLAY"] = display;
    environment["XDG_STATE_HOME"] = (root / "state").string();
    environment["XDG_DATA_HOME"] = (root / "data").string();
    environment["XDG_CACHE_HOME"] = (root / "cache").string();
    // The toolkits keep caches for the life of the process; the shell leaves that to exit.
    environment["ASAN_OPTIONS"] = "detect_leaks=0";
  }
  void TearDown() override {
    if (bus) {
      g_test_dbus_down(bus);
      g_object_unref(bus);
    }
    displayServer.reset();
    // The shell's web processes end a moment after it and may still be writing their caches.
    std::error_code error;
    for (int attempt = 0; !root.empty() && attempt < 20; ++attempt) {
      if (fs::remove_all(root, error) != static_cast<std::uintmax_t>(-1) && !error) {
        break;
      }
      std::this_thread::sleep_for(100ms);
    }
  }

  std::unique_ptr<ChildProcess> start(const std::vector<std::string>& arguments = {}) {
    auto shell = std::make_unique<ChildProcess>(root / "bin/quendrix", arguments, environment);
    EXPECT_EQ(shell->launchError(), std::nullopt);
    return shell;
  }
  bool logged(const std::string& line) const {
    const std::string text = readFile(engineLog);
    return text.find(line + "\n") != std::string::npos;
  }
  std::vector<std::string> windowsOf(const ChildProcess& shell) const {
    return visibleWindows(shell.pid().value_or(0), environment);
  }
  Geometry geometryOf(const std::string& window) const {
    return quendrix::geometryOf(window, environment);
  }
  // Runs xdotool with these arguments on the test's display.
  void xdotool(const std::vector<std::string>& arguments) const {
    runTool("xdotool", arguments, environment);
  }
  std::string waitForWindow(const ChildProcess& shell) {
    std::string window;
    pollUntil(
        [&] {
          const auto windows = windowsOf(shell);
          if (windows.size() == 1) {
            window = windows.front();
          }
          return !window.empty();
        },
        30s);
    return window;
  }

  // Xvfb on a free display, which it names on its standard output once it accepts clients.
  bool startDisplay() {
    displayServer =
        std::make_unique<ChildProcess>("Xvfb", testing::virtualDisplayArguments(), environment);
    const auto number = displayServer->nextLine(20s);
    if (!number || number->empty()) {
      return false;
    }
    display = ":" + *number;
    return true;
  }

  GTestDBus* bus = nullptr;
  std::unique_ptr<ChildProcess> displayServer;
  std::string display;
  fs::path root;
  fs::path engineLog;
  fs::path frames;
  runtime::Environment environment;
};

TEST_F(DesktopAppTest, ShowsTheEnginesPageAndASecondStartForwardsItsLinks) {
  auto primary = start();
  const std::string window = waitForWindow(*primary);
  ASSERT_FALSE(window.empty()) << primary->errors();
  EXPECT_NE(toolOutput("xprop", {"-id", window, "WM_CLASS"}, environment).find(windowClass),
            std::string::npos);
  const Geometry geometry = geometryOf(window);
  EXPECT_GE(geometry.width, 1100);
  EXPECT_GE(geometry.height, 720);
  ASSERT_TRUE(pollUntil([&] { return logged("loaded visible"); }, 30s)) << readFile(engineLog);
  EXPECT_TRUE(logged("started app --no-open"));

  // The menu's Reload accelerator loads the page again wherever the focus is.
  const auto loadedCount = [&] {
    const std::string text = readFile(engineLog);
    std::size_t count = 0;
    for (auto at = text.find("loaded visible"); at != std::string::npos;
         at = text.find("loaded visible", at + 1)) {
      ++count;
    }
    return count;
  };
  EXPECT_TRUE(pollUntil(
      [&] {
        xdotool({"windowfocus", "--sync", window});
        xdotool({"key", "ctrl+r"});
        return pollUntil([&] { return loadedCount() >= 2; }, 2s);
      },
      15s))
      << readFile(engineLog);

  // Each forwarding start exits at once; the running instance routes what it was given.
  for (const std::string link :
       {"quendrix://open?view=alerts", "quendrix://open?view=ALERTS", "QUENDRIX://open"}) {
    auto second = start({link});
    const auto start = std::chrono::steady_clock::now();
    const auto termination = second->waitForEnd(10s);
    ASSERT_TRUE(termination) << link;
    EXPECT_EQ(termination->reason, runtime::TerminationReason::exit);
    EXPECT_EQ(termination->status, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  }
  EXPECT_TRUE(pollUntil([&] { return logged("go alerts") && logged("go overview"); }, 10s))
      << readFile(engineLog);

  auto plain = start();
  const auto termination = plain->waitForEnd(10s);
  ASSERT_TRUE(termination);
  EXPECT_EQ(termination->status, 0);
  EXPECT_EQ(windowsOf(*primary).size(), 1u);  // the same window, no second one
  EXPECT_FALSE(primary->waitForEnd(0ms));
}

TEST_F(DesktopAppTest, ClosingTheWindowQuitsStopsTheEngineAndKeepsTheFrame) {
  Geometry first;
  {
    auto shell = start();
    const std::string window = waitForWindow(*shell);
    ASSERT_FALSE(window.empty()) << shell->errors();
    first = geometryOf(window);
    ASSERT_TRUE(pollUntil([&] { return logged("loaded visible"); }, 30s)) << readFile(engineLog);
    // The menu's Close accelerator closes the window, and that quits. Another test's window
    // may take the focus in between, so the keys are sent again until the shell has gone.
    std::optional<runtime::Termination> termination;
    for (int attempt = 0; attempt < 5 && !termination; ++attempt) {
      xdotool({"windowfocus", "--sync", window});
      xdotool({"key", "ctrl+w"});
      termination = shell->waitForEnd(3s);
    }
    ASSERT_TRUE(termination);
    EXPECT_EQ(termination->reason, runtime::TerminationReason::exit);
    EXPECT_EQ(termination->status, 0);
  }
  EXPECT_TRUE(pollUntil([&] { return logged("terminated"); }, 5s)) << readFile(engineLog);
  const std::string saved = readFile(frames);
  EXPECT_NE(saved.find("width=1100\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("height=720\n"), std::string::npos) << saved;

  // The next two runs open at the saved frame, which does not grow by the title bar.
  for (int run = 0; run < 2; ++run) {
    auto shell = start();
    const std::string window = waitForWindow(*shell);
    if (window.empty()) {
      const auto ended = shell->waitForEnd(0ms);
      FAIL() << "run " << run << ": no window; the shell "
             << (ended ? "ended with status " + std::to_string(ended->status) : "still runs")
             << "\n"
             << shell->errors();
    }
    EXPECT_EQ(geometryOf(window), first) << "run " << run;
    shell->signal(SIGTERM);  // quits the ordinary way
    const auto termination = shell->waitForEnd(15s);
    ASSERT_TRUE(termination);
    EXPECT_EQ(termination->status, 0);
  }
}

TEST_F(DesktopAppTest, RunsAsTheOnlyInstanceWithoutASessionBus) {
  environment["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + (root / "no-bus").string();
  auto shell = start();
  const std::string window = waitForWindow(*shell);
  ASSERT_FALSE(window.empty()) << shell->errors();
  EXPECT_TRUE(pollUntil([&] { return logged("loaded visible"); }, 30s)) << readFile(engineLog);
  shell->signal(SIGTERM);
  const auto termination = shell->waitForEnd(15s);
  ASSERT_TRUE(termination);
  EXPECT_EQ(termination->status, 0);
}

}  // namespace
}  // namespace quendrix
