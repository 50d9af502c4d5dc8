// Full screen on X11: F11 fills the screen and leaves it, the page's own request does too and
// Escape leaves it, and the frame kept for the next run is the normal one. The engine runs in
// the user's home, whatever folder the shell was started from.

#include <signal.h>

#include <fstream>
#include <sstream>

#include "tests/e2e/app/fixture_log.h"
#include "tests/e2e/app/fixture_page_test.h"
#include "tests/e2e/app/full_screen_manager.h"

namespace quendrix::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class FullScreen : public FixturePageTest {
 protected:
  // The bare X server has no window manager to carry out a full-screen request.
  void SetUp() override {
    FixturePageTest::SetUp();
    manager_ = std::make_unique<FullScreenManager>(session().display());
    ASSERT_TRUE(manager_->running());
  }
  // Gone before the X server is.
  void TearDown() override {
    manager_.reset();
    FixturePageTest::TearDown();
  }

  // The view's size as the page last reported it.
  std::string size() {
    std::string found;
    for (const std::string& line : log().lines()) {
      for (const std::string prefix : {"ready ", "size "}) {
        if (line.starts_with(prefix)) {
          found = line.substr(prefix.size());
        }
      }
    }
    return found;
  }
  ::testing::AssertionResult sizeBecomes(const std::string& wanted) {
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (size() == wanted) {
        return ::testing::AssertionSuccess();
      }
      std::this_thread::sleep_for(50ms);
    }
    return ::testing::AssertionFailure() << "the view is not " << wanted << ":\n" << log().text();
  }
  std::string screenSize() {
    return std::to_string(screen().width()) + " " + std::to_string(screen().height());
  }
  // The saved width and height of the main window.
  std::string savedSize() {
    std::ifstream in(session().stateFolder() / "quendrix" / "window-frames.ini");
    std::string width, height;
    for (std::string line; std::getline(in, line);) {
      if (line.starts_with("width=")) {
        width = line.substr(6);
      } else if (line.starts_with("height=")) {
        height = line.substr(7);
      }
    }
    return width + " " + height;
  }

 private:
  std::unique_ptr<FullScreenManager> manager_;
};

TEST_F(FullScreen, F11AndThePagesRequestFillTheScreenAndTheNormalFrameIsKept) {
  startWithPage("fullscreen");
  const std::string normal = size();
  ASSERT_NE(normal, "") << log().text();
  ASSERT_NE(normal, screenSize());

  ASSERT_TRUE(keyboard().press("F11"));
  ASSERT_TRUE(sizeBecomes(screenSize())) << "F11 did not fill the screen";
  ASSERT_TRUE(keyboard().press("F11"));
  ASSERT_TRUE(sizeBecomes(normal)) << "F11 again did not leave full screen";

  // The page asks after a click, a user's gesture; Escape leaves.
  ASSERT_TRUE(keyboard().click(window.id, 100, 100));
  ASSERT_TRUE(log().waitFor("fullscreen on", 1, 15s)) << log().text();
  ASSERT_TRUE(sizeBecomes(screenSize())) << "the page's full screen does not fill the screen";
  if (const char* shots = std::getenv("QUENDRIX_FULL_SCREEN_SHOT")) {
    std::this_thread::sleep_for(500ms);
    capture().save(shots);
  }
  ASSERT_TRUE(keyboard().press("Escape"));
  ASSERT_TRUE(log().waitFor("fullscreen off", 1, 15s)) << log().text();
  ASSERT_TRUE(sizeBecomes(normal)) << "Escape did not give the window back its size";

  // Full screen again at the end: the frame saved at the quit is still the normal one.
  ASSERT_TRUE(keyboard().press("F11"));
  ASSERT_TRUE(sizeBecomes(screenSize()));
  std::this_thread::sleep_for(1s);  // past the save's delay
  const auto shell = app->shell(0ms);
  ASSERT_TRUE(shell);
  ::kill(*shell, SIGTERM);
  expectCleanEnd(30s);
  EXPECT_EQ(savedSize(), normal) << FixtureLog::read(session().stateFolder() / "quendrix" /
                                                     "window-frames.ini");
}

TEST_F(FullScreen, TheEngineRunsInTheHomeWhateverTheShellsFolder) {
  const fs::path elsewhere = root() / "elsewhere";
  fs::create_directories(elsewhere);
  prepareShell([elsewhere](runtime::Task& task) { task.setWorkingDirectory(elsewhere); });
  startWithPage("fullscreen");
  const auto lines = log().lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "cwd " + fs::canonical(session().home()).string()) << log().text();
}

}  // namespace
}  // namespace quendrix::e2e
