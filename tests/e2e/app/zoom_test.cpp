// The page's zoom from the keyboard, kept across a restart; a page that keeps its keys keeps
// its zoom too.

#include <signal.h>

#include <cmath>

#include "tests/e2e/app/fixture_page_test.h"

namespace quendrix::e2e {
namespace {

using namespace std::chrono_literals;

class Zoom : public FixturePageTest {
 protected:
  // The page's width in CSS pixels as it last reported it.
  std::optional<double> width() {
    std::optional<double> found;
    for (const std::string& line : log().lines()) {
      if (line.starts_with("zoom ")) {
        found = std::stod(line.substr(5));
      }
    }
    return found;
  }
  // Waits until the page is as wide as the actual size's width at `percent`.
  ::testing::AssertionResult zoomedTo(int percent, double actual) {
    const double expected = actual * 100 / percent;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (const auto now = width(); now && std::abs(*now - expected) <= 2) {
        return ::testing::AssertionSuccess();
      }
      std::this_thread::sleep_for(50ms);
    }
    return ::testing::AssertionFailure() << "not at " << percent << " %:\n" << log().text();
  }
};

TEST_F(Zoom, TheKeysZoomAndTheZoomOutlivesARestart) {
  startWithPage("window");
  const auto actual = width();
  ASSERT_TRUE(actual) << log().text();
  ASSERT_TRUE(keyboard().press("ctrl+plus"));
  ASSERT_TRUE(zoomedTo(110, *actual));
  ASSERT_TRUE(keyboard().press("ctrl+plus"));
  ASSERT_TRUE(zoomedTo(125, *actual));

  const auto shell = app->shell(0ms);
  ASSERT_TRUE(shell);
  ::kill(*shell, SIGTERM);
  expectCleanEnd(30s);
  app = start();
  const auto mapped = waitForMainWindow();
  ASSERT_TRUE(mapped);
  ASSERT_TRUE(log().waitFor("ready", 2, 60s)) << log().text();
  EXPECT_TRUE(zoomedTo(125, *actual)) << "the zoom was not kept";
  settle("zoomed-125");

  ASSERT_TRUE(keyboard().focus(mapped->id));
  ASSERT_TRUE(keyboard().press("ctrl+minus"));
  EXPECT_TRUE(zoomedTo(110, *actual));
  ASSERT_TRUE(keyboard().press("ctrl+KP_Add"));
  EXPECT_TRUE(zoomedTo(125, *actual));
  ASSERT_TRUE(keyboard().press("ctrl+equal"));
  EXPECT_TRUE(zoomedTo(150, *actual));
  ASSERT_TRUE(keyboard().press("ctrl+0"));
  EXPECT_TRUE(zoomedTo(100, *actual));

  // The wheel with Ctrl held: a notch up is a step in, a notch down a step out.
  const auto wheel = [&](const std::string& button) {
    return runTool("xdotool",
                   {"mousemove", std::to_string(mapped->frame.x + 500),
                    std::to_string(mapped->frame.y + 400), "keydown", "ctrl", "click", button,
                    "keyup", "ctrl"},
                   session().environment())
        .exitStatus;
  };
  ASSERT_EQ(wheel("4"), 0);
  EXPECT_TRUE(zoomedTo(110, *actual));
  ASSERT_EQ(wheel("5"), 0);
  ASSERT_EQ(wheel("5"), 0);
  EXPECT_TRUE(zoomedTo(90, *actual));
}

TEST_F(Zoom, APageThatKeepsItsKeysKeepsItsZoom) {
  startWithPage("window", {"keep"});
  const auto actual = width();
  ASSERT_TRUE(actual) << log().text();
  ASSERT_TRUE(keyboard().press("ctrl+plus"));
  ASSERT_TRUE(log().waitFor("key ctrl++", 1, 10s)) << log().text();
  ASSERT_TRUE(keyboard().press("ctrl+equal"));
  ASSERT_TRUE(log().waitFor("key ctrl+=", 1, 10s)) << log().text();
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(width(), actual) << log().text();
}

}  // namespace
}  // namespace quendrix::e2e
