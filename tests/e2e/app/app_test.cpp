/*
 * Builds and tears down the private world of one end-to-end scenario and gives it ways to start
 * the shell, wait for windows and read the screen. SetUp makes a temporary folder, then the
 * optional system user, the watchdog, the session and, under X11, the screen and keyboard; most
 * other methods rely on these. The installation is laid out later, by useFixtureEngine or the
 * first start. Waiting is done by polling up to a deadline, while the watchdog thread bounds the
 * scenario as a whole. The free functions at the end filter error output, decode captures and
 * locate parts of the page.
 */
#include "tests/e2e/app/app_test.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "tests/support/current_environment.h"

namespace quendrix::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::currentEnvironment;
using testing::findProgram;

namespace {

// Every scenario ends well within this; past it the test is stopped with all it started.
constexpr auto scenarioLimit = 180s;

}  // namespace

void AppTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(info->test_suite_name()) + "." + info->name();
  ASSERT_STRNE(QUENDRIX_E2E_BWRAP, "") << "bwrap is missing (Debian package bubblewrap)";
  ASSERT_STRNE(QUENDRIX_E2E_NODE, "") << "node is missing (Debian package nodejs)";
  const std::vector<const char*> tools =
      onWayland() ? std::vector{"weston", "weston-screenshooter", "convert", "dbus-daemon",
                                "gnome-keyring-daemon"}
                  : std::vector{"xdotool", "Xvfb", "dbus-daemon", "gnome-keyring-daemon"};
  for (const char* tool : tools) {
    ASSERT_TRUE(findProgram(tool, currentEnvironment()))
        << tool << " is missing (tools/install-deps)";
  }
  // Short, so that the bus's socket path stays within the limit of a socket address.
  std::string folder = (fs::temp_directory_path() / "quendrix-e2e.XXXXXX").string();
  // mkdtemp replaces the six X's in the string itself, so `folder` holds the real path afterwards.
  // root_ is set only once that has worked, and TearDown takes an empty root_ to mean there is
  // nothing to delete.
  ASSERT_NE(::mkdtemp(folder.data()), nullptr) << "no temporary folder";
  root_ = folder;
  screenshots_ = fs::path(QUENDRIX_BINARY_DIR) / "tests" / "e2e-app" / name;
  // Screenshots lie outside root_, so they outlive the test; clearing the folder here keeps
  // captures of an earlier run from passing for this one's.
  fs::remove_all(screenshots_);
  fs::create_directories(screenshots_);
  // The suppressions must be readable inside the run, by the system user too.
  for (const char* file : {"ubsan_suppressions.txt", "lsan_suppressions.txt"}) {
    fs::copy_file(fs::path(QUENDRIX_E2E_DIR) / file, root_ / file);
  }
  if (systemUserWanted_) {
    if (::geteuid() != 0) {
      GTEST_SKIP() << "only root can make the system user this scenario runs as";
    }
    // The user reaches its session and the app's layout here: the build tree may lie in a
    // folder that only its owner can enter.
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    systemUser_ = std::make_unique<SystemUser>(root_ / "session" / "home");
    ASSERT_EQ(systemUser_->problem(), std::nullopt);
  }

  // Started before the session, so that a session that hangs while coming up is stopped too. A
  // scenario skipped or failed above this line has no watchdog thread.
  startWatchdog(scenarioLimit);
  session_ = std::make_unique<PrivateSession>(root_ / "session", currentEnvironment(), server_,
                                              systemUser_.get());
  ASSERT_EQ(session_->problem(), std::nullopt);
  // Under Wayland screen_ and keyboard_ stay null: screen() and keyboard() must not be used there,
  // and shot() takes the null screen_ as its sign to ask the session for a screenshot.
  if (onWayland()) {
    return;
  }
  screen_ = std::make_unique<Screen>(session_->display());
  ASSERT_TRUE(screen_->connected()) << "no connection to " << session_->display();
  keyboard_ = std::make_unique<Keyboard>(session_->environment());
}

void AppTest::TearDown() {
  // The reverse of SetUp: the screen goes before the display it is connected to, and the session
  // before the user it was given. The watchdog stops only after them, so it also covers a teardown
  // that hangs.
  screen_.reset();
  session_.reset();
  systemUser_.reset();
  stopWatchdog();
  if (!root_.empty()) {
    std::error_code error;
    fs::remove_all(root_, error);
  }
}

void AppTest::startWatchdog(std::chrono::seconds limit) {
  // The marker is copied into the thread as a string, so the thread never reads root_ while the
  // test uses it.
  watchdog_ = std::thread([this, limit, marker = (root_ / "session").string()] {
    std::unique_lock lock(watchdogMutex_);
    // Returns the value of the predicate: true once stopWatchdog has set the flag, even if that
    // happened before this thread began to wait, and false when the limit has passed.
    if (watchdogStop_.wait_for(lock, limit, [this] { return watchdogStopped_; })) {
      return;
    }
    std::cerr << "the scenario took longer than " << limit.count()
              << " seconds; stopping everything it started" << std::endl;
    PrivateSession::killMarked(marker);
    // Ends the process at once, without destructors or exit handlers, because the test's main
    // thread may be stuck and could not unwind.
    std::_Exit(1);
  });
}

void AppTest::stopWatchdog() {
  if (!watchdog_.joinable()) {
    return;
  }
  {
    // The flag changes under the mutex so that the notification cannot fall between the thread's
    // check of the flag and its going to sleep; otherwise the join below could last until the
    // limit.
    std::lock_guard lock(watchdogMutex_);
    watchdogStopped_ = true;
  }
  watchdogStop_.notify_all();
  watchdog_.join();
}

void AppTest::useFixtureEngine() {
  installation_ = std::make_unique<Installation>(
      root_ / "app", fs::path(QUENDRIX_SOURCE_DIR) / "tests" / "support" / "fixture_engine");
}

std::unique_ptr<RunningApp> AppTest::start(const std::vector<std::string>& arguments) {
  // Laid out once: later starts in the same scenario run the same installation, with whatever the
  // engine has written there. An installation from useFixtureEngine is kept for the same reason.
  if (!installation_) {
    installation_ = std::make_unique<Installation>(
        root_ / "app", fs::path(QUENDRIX_SOURCE_DIR) / "demo" / "engine");
  }
  EXPECT_EQ(installation_->problem(), std::nullopt);
  AppLaunch launch;
  launch.executable = installation_->executable();
  launch.arguments = arguments;
  launch.environment = session_->environment();
  // Later assignments win: the scenario's variables replace the session's, and the sanitizer
  // options set next replace both.
  for (const auto& [name, value] : shellVariables_) {
    launch.environment[name] = value;
  }
  sanitizerOptions(launch.environment);
  launch.prepare = prepareShell_;
  if (systemUser_) {
    // The session's home is the user's own; the engine writes beside its script.
    giveToSystemUser(installation_->engine());
    launch.runAs = session_->asUser(wrapper_);
  } else {
    launch.mountOver = mountOver_;
  }
  // The session's HOME, a throwaway folder, is the shell's home and the engine's.
  auto app = std::make_unique<RunningApp>(launch);
  EXPECT_EQ(app->process().launchError(), std::nullopt);
  return app;
}

void AppTest::sanitizerOptions(Environment& environment) const {
  // JavaScriptCore, built without run-time type information, releases its objects through the
  // shell's instrumented copies of the standard library's shared pointers, which the type check
  // cannot follow; the toolkits leave their caches to the end of the process.
  environment["UBSAN_OPTIONS"] =
      "print_stacktrace=1:suppressions=" + (root_ / "ubsan_suppressions.txt").string();
  environment["LSAN_OPTIONS"] =
      "print_suppressions=0:suppressions=" + (root_ / "lsan_suppressions.txt").string();
}

// Gives nothing in two cases: no shell is running at the moment of the call, as 0ms leaves no time
// to wait for one, or it has not ended within 30 seconds of the signal.
std::optional<runtime::Termination> AppTest::quit(RunningApp& app) {
  const auto shell = app.shell(0ms);
  if (!shell) {
    return std::nullopt;
  }
  ::kill(*shell, SIGTERM);
  return app.waitForEnd(30s);
}

void AppTest::giveToSystemUser(const fs::path& folder) {
  std::error_code error;
  for (auto entry = fs::recursive_directory_iterator(folder, error);
       !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
    // lchown changes a symbolic link itself, not the file it points to, which may lie outside the
    // folder.
    ASSERT_EQ(::lchown(entry->path().c_str(), systemUser_->uid(), systemUser_->gid()), 0)
        << entry->path();
  }
  ASSERT_EQ(::chown(folder.c_str(), systemUser_->uid(), systemUser_->gid()), 0) << folder;
}

ToolRun AppTest::forward(const std::string& link) {
  return runShell({link});
}

ToolRun AppTest::runShell(const std::vector<std::string>& arguments, bool withDisplay,
                          bool withBus) {
  Environment environment = session_->environment();
  sanitizerOptions(environment);
  if (!withDisplay) {
    environment.erase("DISPLAY");
    environment.erase("WAYLAND_DISPLAY");
  }
  if (!withBus) {
    // The bus's socket lies in the session's runtime folder, where a client looks for it.
    environment.erase("DBUS_SESSION_BUS_ADDRESS");
    // Removing the address alone is not enough, since a client would still find the socket by its
    // folder. This empty one, open to its owner only, takes the place of the runtime folder, and
    // is reused by later calls.
    const fs::path runtime = root_ / "runtime-without-bus";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    environment["XDG_RUNTIME_DIR"] = runtime.string();
  }
  std::vector<std::string> command{installation_->executable().string()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  // asUser may put a program of its own in front, so the first entry of its result is what gets
  // launched and the rest are the arguments.
  const std::vector<std::string> line = session_->asUser(command);
  ChildProcess second(line.front(), std::vector<std::string>(line.begin() + 1, line.end()),
                      environment);
  ToolRun run;
  const auto end = second.waitForEnd(20s);
  // The end of the process can be seen before the last of its output has been read, so the streams
  // get up to two more seconds to close.
  second.waitForClose(2s);
  run.output = second.output();
  run.errors = second.errors();
  // A run that timed out or ended by a signal leaves exitStatus empty, which compares unequal to
  // every expected number.
  if (end && end->reason == runtime::TerminationReason::exit) {
    run.exitStatus = end->status;
  }
  return run;
}

std::vector<TopWindow> AppTest::windowsOfType(const std::string& type) {
  std::vector<TopWindow> found;
  if (!screen_) {
    ADD_FAILURE() << "no window list on Wayland";
    return found;
  }
  for (const TopWindow& window : screen_->windows()) {
    if (window.type == type) {
      found.push_back(window);
    }
  }
  return found;
}

std::optional<TopWindow> AppTest::waitForMainWindow(std::chrono::milliseconds limit) {
  return waitForWindow("normal", "Quendrix", limit);
}

std::optional<TopWindow> AppTest::waitForMainWindowOf(pid_t shell,
                                                      std::chrono::milliseconds limit) {
  // The deadline is checked after each look at the windows, so even a limit of zero looks once.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    for (const TopWindow& window : windowsOfType("normal")) {
      if (window.name == "Quendrix" && window.pid == shell) {
        return window;
      }
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(50ms);
  }
}

std::optional<TopWindow> AppTest::waitForWindow(const std::string& type, const std::string& name,
                                                std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    for (const TopWindow& window : windowsOfType(type)) {
      if (window.name == name) {
        return window;
      }
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(50ms);
  }
}

Image AppTest::shot() {
  if (screen_) {
    return screen_->capture();
  }
  const auto png = session_->screenshot(root_);
  return png ? readPng(*png) : Image();
}

Image AppTest::capture(const std::string& name) {
  Image image = shot();
  if (!name.empty()) {
    keep(image, name);
  }
  return image;
}

Image AppTest::settle(const std::string& name, std::chrono::milliseconds limit) {
  // Still means that two captures in a row, 400ms apart, are the same over the whole screen. When
  // the limit passes first, the latest capture is kept and returned all the same, so the caller
  // cannot tell the two apart.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  Image last = shot();
  const Rect everything{0, 0, last.width(), last.height()};
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(400ms);
    Image next = shot();
    const bool still = next.same(last, everything);
    last = std::move(next);
    if (still) {
      break;
    }
  }
  keep(last, name);
  return last;
}

void AppTest::keep(const Image& image, const std::string& name) {
  image.save(screenshots_ / (name + ".png"));
}

// The result does not say whether `test` held: after a timeout it is simply the last capture, so
// callers check the image again.
Image AppTest::waitForScreen(const std::function<bool(const Image&)>& test,
                             std::chrono::milliseconds limit, const std::string& name) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  Image image;
  while (true) {
    image = shot();
    if (test(image) || std::chrono::steady_clock::now() >= deadline) {
      break;
    }
    std::this_thread::sleep_for(100ms);
  }
  if (!name.empty()) {
    keep(image, name);
  }
  return image;
}

ActivityJournal AppTest::journal() const {
  return ActivityJournal(session_->home() / ".local" / "state" / "quendrix-demo" /
                         "activity.jsonl");
}

bool AppTest::waitForPageReady(std::size_t count, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const ActivityJournal activity = journal();
  // Counts all the reports in the journal, not those since the call: after one reload the caller
  // asks for 2. The file is read anew in each round.
  while (activity.find("page-ready").size() < count) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

std::string withoutSeatWarnings(const std::string& errors) {
  std::istringstream lines(errors);
  std::string kept;
  for (std::string line; std::getline(lines, line);) {
    const bool seatless =
        line.find("assertion 'GDK_IS_SEAT (seat)' failed") != std::string::npos ||
        line.find("gdk_device_get_position_double: assertion 'GDK_IS_DEVICE (device)' failed") !=
            std::string::npos;
    if (!line.empty() && !seatless) {
      kept += line + "\n";
    }
  }
  return kept;
}

std::optional<Image> imageFromPpm(const std::string& ppm) {
  // P6, width, height, 255, one white space, then the pixels.
  std::istringstream header(ppm);
  std::string magic;
  int width = 0;
  int height = 0;
  int maximum = 0;
  header >> magic >> width >> height >> maximum;
  if (!header || magic != "P6" || maximum != 255 || width <= 0 || height <= 0) {
    return std::nullopt;
  }
  // tellg stands just after the maximum; one more byte is the single white space. Skipping more
  // would eat pixels whose value happens to be a white space character. For "P6\n2 1\n255\n" it
  // gives 10, so the pixels start at 11 and take 2 * 1 * 3 = 6 bytes: 17 in all. Bytes beyond that
  // are ignored.
  const auto start = static_cast<std::size_t>(header.tellg()) + 1;
  const std::size_t size = static_cast<std::size_t>(width) * height * 3;
  if (ppm.size() < start + size) {
    return std::nullopt;
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(ppm.data() + start);
  return Image(width, height, std::vector<std::uint8_t>(bytes, bytes + size));
}

Image readPng(const fs::path& png) {
  // The depth of 8 makes convert write a maximum of 255, the only one imageFromPpm accepts;
  // "ppm:-" sends the picture to standard output.
  const ToolRun converted =
      runTool("convert", {png.string(), "-depth", "8", "ppm:-"}, currentEnvironment());
  if (converted.exitStatus != 0) {
    return {};
  }
  return imageFromPpm(converted.output).value_or(Image{});
}

Rect pageArea(const TopWindow& window) {
  // Leaves out 10 pixels at the left, right and bottom and 110 at the top. A frame of 1000 by 700
  // at 0,0 gives 980 by 580 at 10,110, which ends at 990 and 690.
  return {window.frame.x + 10, window.frame.y + 110, window.frame.width - 20,
          window.frame.height - 120};
}

std::optional<Rect> statusLine(const Image& image, const Rect& area, Rgb background) {
  // The threshold of 40 passes over pixels close to the background, such as the faintest edges of
  // letters. Anything else in the area widens the bounds, and more than 40 pixels of height is no
  // longer one line.
  const Rect line = image.bounds(area, [&](Rgb pixel) { return distance(pixel, background) > 40; });
  if (line.empty() || line.height > 40) {
    return std::nullopt;
  }
  // Smoothed letter edges blend into the background, so only a few pixels carry the text colour
  // itself; 20 of them within a distance of 3 are enough to tell status text from another short
  // line.
  const long inColour =
      image.count(line, [](Rgb pixel) { return distance(pixel, statusTextColour) <= 3; });
  if (inColour < 20) {
    return std::nullopt;
  }
  return line;
}

}  // namespace quendrix::e2e
