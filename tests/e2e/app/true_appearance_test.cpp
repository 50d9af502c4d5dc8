// The appearance the page chooses holds whatever GTK theme the user runs: the page's colour
// scheme, the window and its menu bar agree with it.

#include "tests/e2e/app/fixture_page_test.h"

namespace quendrix::e2e {
namespace {

using namespace std::chrono_literals;

int brightness(Rgb pixel) {
  return (pixel.red + pixel.green + pixel.blue) / 3;
}

// Text drawn on a light ground: the area is mostly light, and some of it is dark.
::testing::AssertionResult darkOnLight(const Image& image, const Rect& area) {
  const long light = image.count(area, [](Rgb pixel) { return brightness(pixel) > 200; });
  const long dark = image.count(area, [](Rgb pixel) { return brightness(pixel) < 90; });
  const long all = static_cast<long>(area.width) * area.height;
  if (light * 10 >= all * 7 && dark >= 30) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << light << " light and " << dark << " dark pixels of " << all;
}

class TrueAppearance : public FixturePageTest {};

TEST_F(TrueAppearance, LightIsLightUnderADarkGtkTheme) {
  setShellVariable("GTK_THEME", "Adwaita:dark");
  startWithPage("window", {"theme:light"});
  ASSERT_TRUE(log().waitFor("scheme light", 1, 20s)) << "the page's colour scheme stayed dark:\n"
                                                     << log().text();
  const Image light = settle("light-under-dark-theme");
  // The menu bar's titles in the header bar, then the fixture's heading below it.
  const Rect& frame = window.frame;
  EXPECT_TRUE(darkOnLight(light, {frame.x + 4, frame.y + 10, 300, 30})) << "the menu bar";
  EXPECT_TRUE(darkOnLight(light, {frame.x + 20, frame.y + 60, 600, 60})) << "the page";
}

}  // namespace
}  // namespace quendrix::e2e
