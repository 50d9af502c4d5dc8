// The first start as a user sees it, with the fixture engine, which holds back its address
// until the test lets it go: the starting page on the dark colour, then the page at its size in
// the middle of the screen (where the shell places its window; with GTK 4 the window manager
// does); after a resize and a restart the window comes back as it was left.
// It runs as the test's own user and as a system user of its own: root's page sandbox needs no
// user namespace, an ordinary user's does.

#include <fstream>
#include <sstream>

#include "tests/e2e/app/app_test.h"
#include "tests/e2e/app/window_positions.h"

namespace quendrix::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr Rgb fixtureColour{20, 160, 110};

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The last line of the fixture's log that starts with `prefix`, without the prefix.
std::optional<std::string> lastLogged(const fs::path& log, const std::string& prefix) {
  std::istringstream lines(readFile(log));
  std::optional<std::string> found;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(prefix)) {
      found = line.substr(prefix.size());
    }
  }
  return found;
}

std::optional<std::string> waitForLogged(const fs::path& log, const std::string& prefix,
                                         std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    if (auto found = lastLogged(log, prefix)) {
      return found;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(50ms);
  }
}

std::string viewportOf(const Rect& rect) {
  return std::to_string(rect.width) + " " + std::to_string(rect.height);
}

enum class Runner { testUser, systemUser };

const char* nameOf(Runner runner) {
  return runner == Runner::testUser ? "TestUser" : "SystemUser";
}

void PrintTo(Runner runner, std::ostream* out) {
  *out << nameOf(runner);
}

class FirstStart : public AppTest, public ::testing::WithParamInterface<Runner> {
 protected:
  void SetUp() override {
    if (GetParam() == Runner::systemUser) {
      runAsSystemUser();
    }
    AppTest::SetUp();
  }

  fs::path log() { return installation().engine() / "log.txt"; }
  void release() { std::ofstream(installation().engine() / "release") << "go\n"; }

  // The fixture page's rectangle on the screen: every pixel of its colour.
  Rect pageRectangle(const Image& image, const TopWindow& window) {
    return image.bounds(window.frame, [](Rgb pixel) { return pixel == fixtureColour; });
  }
};

TEST_P(FirstStart, ShowsTheStartingPageThenThePageCentredAndComesBackAtTheSavedSize) {
  useFixtureEngine();
  auto app = start();
  const auto window = waitForMainWindow();
  ASSERT_TRUE(window) << app->process().errors();
  ASSERT_TRUE(waitForLogged(log(), "started ", 30s)) << readFile(log());

  // Before the engine has printed its address: "Starting Quendrix…" in the middle of the
  // dark window, and nothing of the page.
  const Rect area = pageArea(*window);
  const Image starting = waitForScreen(
      [&](const Image& image) { return statusLine(image, area, darkBackground).has_value(); }, 30s,
      "starting");
  const auto startingLine = statusLine(starting, area, darkBackground);
  ASSERT_TRUE(startingLine) << "no status line on the dark background; see the screenshot in "
                            << screenshots();
  EXPECT_EQ(starting.at(area.x + 20, area.bottom() - 20), darkBackground)
      << describe(starting.at(area.x + 20, area.bottom() - 20));
  const Rect frame = window->frame;
  EXPECT_NEAR(startingLine->x + startingLine->width / 2.0, frame.x + frame.width / 2.0, 3);
  EXPECT_LT(startingLine->width, 300) << "longer than one short line: " << describe(*startingLine);
  EXPECT_EQ(starting.count(frame, [](Rgb pixel) { return pixel == fixtureColour; }), 0);

  // A link that comes before the engine's address is held for the page.
  const ToolRun early = forward("quendrix://open?view=alerts");
  EXPECT_EQ(early.exitStatus, 0) << early.errors;
  std::this_thread::sleep_for(500ms);

  release();
  const auto ready = waitForLogged(log(), "ready ", 60s);
  ASSERT_TRUE(ready) << readFile(log());
  const Image shown = waitForScreen(
      [&](const Image& image) { return !pageRectangle(image, *window).empty(); }, 30s, "page");
  const Rect page = pageRectangle(shown, *window);
  // The page is the window's whole content, 1100 by 720, and the window sits in the middle of
  // the screen.
  EXPECT_EQ(*ready, "1100 720") << "the page's view, as the page measures it";
  EXPECT_EQ(viewportOf(page), *ready) << describe(page);
  EXPECT_EQ(shown.count(page, [](Rgb pixel) { return pixel == fixtureColour; }),
            static_cast<long>(page.width) * page.height)
      << "something covers the page";
  if (shellPlacesWindows) {
    EXPECT_NEAR(frame.x + frame.width / 2.0, screen().width() / 2.0, 1) << describe(frame);
    EXPECT_NEAR(frame.y + frame.height / 2.0, screen().height() / 2.0, 1) << describe(frame);
  }
  EXPECT_TRUE(waitForLogged(log(), "go alerts", 10s)) << "the early link was lost";
  EXPECT_EQ(windowsOfType("normal").size(), 1u);

  // The user makes the window smaller and quits.
  ASSERT_TRUE(keyboard().focus(window->id));
  ASSERT_EQ(runTool("xdotool",
                    {"windowsize", "--sync", std::to_string(window->id),
                     std::to_string(frame.width - 200), std::to_string(frame.height - 120)},
                    session().environment())
                .exitStatus,
            0);
  const auto resized = waitForLogged(log(), "size ", 30s);
  ASSERT_TRUE(resized) << readFile(log());
  const auto before = screen().window(window->id);
  ASSERT_TRUE(before);
  const Image smaller = waitForScreen(
      [&](const Image& image) {
        return viewportOf(pageRectangle(image, *before)) == *lastLogged(log(), "size ");
      },
      30s, "resized");
  const Rect smallerPage = pageRectangle(smaller, *before);
  EXPECT_EQ(viewportOf(smallerPage), *lastLogged(log(), "size ")) << describe(smallerPage);
  const auto engine = app->engine();
  ASSERT_TRUE(engine) << "no engine below the shell";
  // The frame is saved a moment after it changes.
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(keyboard().focus(window->id));
  ASSERT_TRUE(keyboard().press("ctrl+q"));
  const auto quit = app->waitForEnd(30s);
  ASSERT_TRUE(quit) << "the shell did not quit on Ctrl+Q";
  EXPECT_EQ(quit->reason, runtime::TerminationReason::exit);
  EXPECT_EQ(quit->status, 0);
  EXPECT_EQ(app->process().errors(), "") << "the shell wrote to its standard error";
  // The engine is asked to end and its channel closes: it goes with the shell.
  bool engineGone = processGone(*engine);
  for (int tries = 0; tries < 100 && !engineGone; ++tries) {
    std::this_thread::sleep_for(100ms);
    engineGone = processGone(*engine);
  }
  EXPECT_TRUE(engineGone) << "the engine outlived the shell";
  app.reset();

  // The next start opens the window as it was left: same frame, same page size.
  fs::remove(log());
  auto again = start();
  const auto reopened = waitForMainWindow();
  ASSERT_TRUE(reopened) << again->process().errors();
  const auto readyAgain = waitForLogged(log(), "ready ", 60s);
  ASSERT_TRUE(readyAgain) << readFile(log());
  EXPECT_EQ(*readyAgain, *resized) << "the page's view after the restart";
  if (shellPlacesWindows) {
    EXPECT_EQ(reopened->frame, before->frame)
        << describe(reopened->frame) << " after " << describe(before->frame);
  } else {
    // Where the window manager places the window, the size is what comes back.
    EXPECT_EQ(reopened->frame.width, before->frame.width) << describe(reopened->frame);
    EXPECT_EQ(reopened->frame.height, before->frame.height) << describe(reopened->frame);
  }
  const Image restored =
      waitForScreen([&](const Image& image) { return !pageRectangle(image, *reopened).empty(); },
                    30s, "restored");
  EXPECT_EQ(viewportOf(pageRectangle(restored, *reopened)), *resized);
}

INSTANTIATE_TEST_SUITE_P(Runners, FirstStart,
                         ::testing::Values(Runner::testUser, Runner::systemUser),
                         [](const ::testing::TestParamInfo<Runner>& info) {
                           return std::string(nameOf(info.param));
                         });

}  // namespace
}  // namespace quendrix::e2e
