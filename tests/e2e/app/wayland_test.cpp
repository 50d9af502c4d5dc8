// The first start, links and the saved frame on a Wayland desktop: headless weston, which has
// no seat, so nothing here presses a key. Screens come from the compositor's screenshooter.

#include <fstream>

#include "tests/e2e/app/app_test.h"
#include "tests/e2e/app/fixture_log.h"

namespace quendrix::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class OnWayland : public AppTest {
 protected:
  void SetUp() override {
    useWayland();
    AppTest::SetUp();
  }

  // The window's rectangle: its colour, or the fixture page's, with whatever lies over them.
  static Rect windowOnScreen(const Image& image) {
    // The box reaches to the outermost matching pixels, so text drawn over the window does not
    // split it. The window's colour may be off by 3 in each channel (a channel of 30 takes 27 to
    // 33); the page's colour has to match exactly.
    return image.bounds({0, 0, image.width(), image.height()}, [](Rgb pixel) {
      return distance(pixel, darkBackground) <= 3 || pixel == fixturePageColour;
    });
  }
  static Rect fixturePage(const Image& image) {
    return image.bounds({0, 0, image.width(), image.height()},
                        [](Rgb pixel) { return pixel == fixturePageColour; });
  }
  // ASSERT_TRUE returns from this helper alone, before `end` is read; the calling test goes on
  // with the failure recorded.
  void expectQuietEnd(RunningApp& app) {
    const auto end = quit(app);
    ASSERT_TRUE(end) << "the shell did not quit on SIGTERM";
    EXPECT_EQ(end->reason, runtime::TerminationReason::exit);
    EXPECT_EQ(end->status, 0);
    EXPECT_EQ(withoutSeatWarnings(app.process().errors()), "")
        << "the shell wrote to its standard error";
  }
};

TEST_F(OnWayland, FirstStartShowsTheStartingPageThenThePageAndTheNextStartTakesTheSavedSize) {
  useFixtureEngine();
  const FixtureLog log(installation().engine());
  auto app = start();
  // The starting page has to be captured between this line and log.release() below, after which
  // the test waits for the page to be ready.
  ASSERT_TRUE(log.waitFor("started ", 60s)) << log.text() << app->process().errors();

  // "Starting Quendrix…" on the dark window before the engine has printed its address.
  const Image starting = waitForScreen(
      [&](const Image& image) {
        // The rectangle is measured in the picture and wrapped in a TopWindow with id 0 and no
        // name or type, just to give pageArea a frame.
        const Rect window = windowOnScreen(image);
        return !window.empty() &&
               statusLine(image, pageArea(TopWindow{0, window, {}, {}}), darkBackground);
      },
      30s, "starting");
  // Both conditions are checked again, one by one, on the returned picture, so that a failure
  // tells a missing window from a missing status line.
  const Rect window = windowOnScreen(starting);
  ASSERT_FALSE(window.empty()) << "no window on the screen";
  EXPECT_TRUE(statusLine(starting, pageArea(TopWindow{0, window, {}, {}}), darkBackground))
      << "no status line on the dark background; see " << screenshots();

  log.release();
  const auto ready = log.waitFor("ready ", 60s);
  ASSERT_TRUE(ready) << log.text();
  // The page reports its width and height with a space between; viewportOf gives the same form, so
  // the painted area can be compared with the report as text.
  EXPECT_EQ(*ready, "1100 720");
  const Image shown = waitForScreen(
      [&](const Image& image) { return viewportOf(fixturePage(image)) == *ready; }, 30s, "page");
  EXPECT_EQ(viewportOf(fixturePage(shown)), *ready) << describe(fixturePage(shown));
  // The shell has to end before the saved frame is read, and before the next start, which would
  // otherwise meet a running instance.
  expectQuietEnd(*app);
  app.reset();
  const std::string saved =
      FixtureLog::read(session().stateFolder() / "quendrix" / "window-frames.ini");
  EXPECT_EQ(saved, "[QuendrixMain]\nwidth=1100\nheight=720\nmaximized=false\n")
      << "Wayland tells no position, so none is saved";

  // A frame saved by another session: its size is taken, and its position kept for that one.
  std::ofstream(session().stateFolder() / "quendrix" / "window-frames.ini")
      << "[QuendrixMain]\nwidth=900\nheight=600\nx=40\ny=30\nmaximized=false\n";
  // The first run's "ready 1100 720" would otherwise still be in the log when the wait below looks
  // for the second start's line.
  log.clear();
  auto again = start();
  const auto readyAgain = log.waitFor("ready ", 60s);
  ASSERT_TRUE(readyAgain) << log.text() << again->process().errors();
  EXPECT_EQ(*readyAgain, "900 600");
  const Image restored =
      waitForScreen([&](const Image& image) { return viewportOf(fixturePage(image)) == "900 600"; },
                    30s, "restored");
  EXPECT_EQ(viewportOf(fixturePage(restored)), "900 600");
  expectQuietEnd(*again);
  // The whole file is compared: a save that wrote just the size would lose x=40 and y=30.
  EXPECT_EQ(FixtureLog::read(session().stateFolder() / "quendrix" / "window-frames.ini"),
            "[QuendrixMain]\nwidth=900\nheight=600\nx=40\ny=30\nmaximized=false\n");
}

TEST_F(OnWayland, ASecondStartHandsItsLinksToTheRunningWindow) {
  auto app = start();
  ASSERT_TRUE(waitForPageReady()) << "the page was not painted; journal:\n"
                                  << journal().text() << app->process().errors();

  const ToolRun open = forward("quendrix://open?view=alerts");
  EXPECT_EQ(open.exitStatus, 0) << open.errors;
  EXPECT_EQ(withoutSeatWarnings(open.errors), "") << "a forwarding start writes nothing";
  EXPECT_TRUE(journal().waitFor("view", {{"view", "alerts"}})) << journal().text();

  // Marks where the journal ends before the second link goes out, so that the two waits below look
  // at what follows it.
  const std::size_t before = journal().size();
  const ToolRun signIn = forward("quendrix://auth?state=s1&token=t1");
  EXPECT_EQ(signIn.exitStatus, 0) << signIn.errors;
  const auto linked = journal().waitFor("account-link", {{"state", "s1"}}, before);
  ASSERT_TRUE(linked) << journal().text();
  // The entry tells whether a token came with the link; its value, t1, is not compared.
  EXPECT_EQ(linked->at("hasToken"), true);
  EXPECT_TRUE(journal().waitFor("signed-in", {{"linked", true}}, before)) << journal().text();
  settle("signed-in");
  // Counted over the whole journal and not from `before`, so that the first link is covered too;
  // the one load allowed is the start's own.
  EXPECT_EQ(journal().find("page-load").size(), 1u) << "a link reloaded the page";
  expectQuietEnd(*app);
}

}  // namespace
}  // namespace quendrix::e2e
