// A frame saved by an earlier run that does not fit the screen: the window opens fitted to it,
// on X11 and on Wayland, and the next save repairs the file.

#include <fstream>
#include <map>
#include <sstream>

#include "tests/e2e/app/app_test.h"
#include "tests/e2e/app/fixture_log.h"
#include "tests/e2e/app/window_positions.h"

namespace quendrix::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class SavedFrame : public AppTest {
 protected:
  fs::path frames() { return session().stateFolder() / "quendrix" / "window-frames.ini"; }
  void saveFrames(const std::string& text) {
    fs::create_directories(frames().parent_path());
    std::ofstream(frames()) << text;
  }
  // The keys of the window's group.
  std::map<std::string, std::string> savedFrame() {
    std::ifstream in(frames());
    std::map<std::string, std::string> keys;
    bool inGroup = false;
    for (std::string line; std::getline(in, line);) {
      if (line.starts_with("[")) {
        inGroup = line == "[QuendrixMain]";
      } else if (const auto equals = line.find('='); inGroup && equals != std::string::npos) {
        keys[line.substr(0, equals)] = line.substr(equals + 1);
      }
    }
    return keys;
  }
  int savedNumber(const std::string& key) {
    const auto keys = savedFrame();
    const auto found = keys.find(key);
    return found == keys.end() ? -1 : std::stoi(found->second);
  }

  // Starts over a frame of 40000 by 40000 at (30, 20) and checks that the window fits the
  // screen, that its page is wholly on it and that the file holds the page's size after.
  void startsFittedAndRepairs() {
    saveFrames("[QuendrixMain]\nwidth=40000\nheight=40000\nx=30\ny=20\nmaximized=false\n");
    useFixtureEngine();
    FixtureLog log(installation().engine());
    log.release();
    auto app = start();
    ASSERT_TRUE(log.waitFor("ready ", 60s)) << log.text() << app->process().errors();

    // Fitted once the window shows its title bar: the page at the size it measures, below a
    // title bar on the screen, the whole window no larger than the screen.
    Rect window;
    Rect page;
    std::string viewport;
    int width = 0;
    int height = 0;
    const auto fits = [&](const Image& image) {
      window = windowOnScreen(image);
      page = fixturePage(image, window);
      viewport = log.latestSize().value_or("");
      std::istringstream(viewport) >> width >> height;
      const int titleBar = page.y - window.y;
      if (page.empty() || titleBar < 20 || window.x < 0 || window.y < 0) {
        return false;
      }
      if (onWayland()) {
        // The compositor places the window, shadow included, so its far edges may be cut; the
        // page's own measure gives the size.
        return width <= image.width() && height + titleBar <= image.height();
      }
      return viewportOf(page) == viewport && window.right() <= image.width() &&
             window.bottom() <= image.height();
    };
    const Image fitted = waitForScreen(fits, 30s, "fitted");
    EXPECT_TRUE(fits(fitted)) << "the page " << viewport << " at " << describe(page)
                              << " in the window " << describe(window);
    EXPECT_GT(width, 700);
    EXPECT_GT(height, 400);

    // The next save writes what the window took.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (savedNumber("width") > fitted.width() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(100ms);
    }
    const auto end = quit(*app);
    ASSERT_TRUE(end) << "the shell did not quit on SIGTERM";
    EXPECT_EQ(end->reason, runtime::TerminationReason::exit);
    EXPECT_EQ(end->status, 0);
    EXPECT_EQ(std::to_string(savedNumber("width")) + " " + std::to_string(savedNumber("height")),
              viewport)
        << "the file after the run:\n"
        << log.read(frames());
    EXPECT_EQ(savedFrame().at("maximized"), "false");
  }

  // The window's rectangle: its colour, the page's or the starting page's text over it.
  static Rect windowOnScreen(const Image& image) {
    return image.bounds({0, 0, image.width(), image.height()}, [](Rgb pixel) {
      return distance(pixel, darkBackground) <= 3 || pixel == fixturePageColour;
    });
  }
  static Rect fixturePage(const Image& image, const Rect& window) {
    return image.bounds(window, [](Rgb pixel) { return pixel == fixturePageColour; });
  }
};

TEST_F(SavedFrame, AnOversizedFrameOpensAWindowThatFitsTheScreenAndTheFileIsRepaired) {
  startsFittedAndRepairs();
  if (shellPlacesWindows) {
    // X11 tells positions: the one saved would have put the window's controls off the screen,
    // so the window was centred, and its own position is saved.
    EXPECT_NE(savedNumber("x"), 30);
  } else {
    // A toolkit that tells no position keeps the one saved for a session that takes it.
    EXPECT_EQ(savedNumber("x"), 30);
  }
}

class SavedFrameOnWayland : public SavedFrame {
 protected:
  void SetUp() override {
    useWayland();
    SavedFrame::SetUp();
  }
};

TEST_F(SavedFrameOnWayland, AnOversizedFrameOpensAWindowThatFitsTheScreenAndTheFileIsRepaired) {
  startsFittedAndRepairs();
  // Wayland tells no positions: the one another session saved is kept.
  EXPECT_EQ(savedNumber("x"), 30);
  EXPECT_EQ(savedNumber("y"), 20);
}

}  // namespace
}  // namespace quendrix::e2e
