#include "app/full_screen.h"

#include <gtest/gtest.h>

#include "tests/support/fake_window.h"
#include "tests/support/journal.h"

namespace quendrix::app {
namespace {

// The window's own state decides which way the toggle goes, whoever made it full screen; a
// window not shown, or not there, is left alone.
TEST(FullScreen, TogglesFromWhatTheWindowShows) {
  struct Case {
    const char* name;
    std::optional<bool> shownFullScreen;  // nothing: not on screen
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"normal", false, {"window.fullScreen"}},
      {"fullScreen", true, {"window.leaveFullScreen"}},
      {"notShown", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    auto journal = std::make_shared<testing::Journal>();
    auto window = std::make_shared<testing::FakeWindow>(journal, platform::WindowDescription{});
    if (c.shownFullScreen) {
      platform::FrameReading reading;
      reading.frame.width = 800;
      reading.frame.height = 600;
      reading.fullScreen = *c.shownFullScreen;
      window->shown = reading;
    }
    auto surface = std::make_shared<Surface>();
    surface->window = window;
    FullScreen fullScreen(surface);
    fullScreen.toggle();
    EXPECT_EQ(journal->entries(), c.expected) << c.name;
  }
  FullScreen noWindow(std::make_shared<Surface>());
  noWindow.toggle();
}

}  // namespace
}  // namespace quendrix::app
