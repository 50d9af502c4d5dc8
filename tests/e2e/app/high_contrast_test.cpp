// Under a high-contrast desktop theme the menu bar's labels and the shell's dialogs stay at
// least 7:1 against their ground, in the dark appearance (the theme's inverse) and the light one.

#include "tests/e2e/app/fixture_page_test.h"
#include "tests/support/poll.h"

namespace quendrix::e2e {
namespace {

using namespace std::chrono_literals;
using testing::pollUntil;

// What the accessibility guidelines ask of text for the highest level.
constexpr double enoughContrast = 7.0;

// The ground of `area` and the text on it, and how far apart they are.
struct Contrast {
  Rgb ground;
  Rgb text;
  double ratio() const { return contrastRatio(ground, text); }
  std::string describe() const {
    return e2e::describe(text) + " on " + e2e::describe(ground) + ": " + std::to_string(ratio()) +
           ":1";
  }
};

Contrast measure(const Image& image, const Rect& area) {
  const Rgb ground = image.commonest(area);
  return {ground, image.farthest(area, ground)};
}

class HighContrast : public FixturePageTest {
 protected:
  void SetUp() override {
    FixturePageTest::SetUp();
    setShellVariable("GTK_THEME", "HighContrast");
  }
  // The menu bar's titles, in the header bar.
  Rect menuBar() const { return {window.frame.x + 4, window.frame.y + 10, 300, 30}; }
};

// The desktop's high-contrast theme and the appearance the page asks for.
struct Shown {
  const char* desktop;
  bool dark;
};

void PrintTo(const Shown& shown, std::ostream* out) {
  *out << shown.desktop << (shown.dark ? ", dark" : ", light");
}

class HighContrastMenuBar : public HighContrast, public ::testing::WithParamInterface<Shown> {};

TEST_P(HighContrastMenuBar, IsReadable) {
  const Shown shown = GetParam();
  setShellVariable("GTK_THEME", shown.desktop);
  if (shown.dark) {
    startWithPage("window");
  } else {
    startWithPage("window", {"theme:light"});
    ASSERT_TRUE(log().waitFor("scheme light", 1, 20s)) << log().text();
  }
  const Contrast bar = measure(settle(shown.dark ? "dark" : "light"), menuBar());
  if (shown.dark) {
    EXPECT_LT(luminance(bar.ground), 0.2) << "the dark appearance is not dark: " << bar.describe();
  } else {
    EXPECT_GT(luminance(bar.ground), 0.5)
        << "the light appearance is not light: " << bar.describe();
  }
  EXPECT_GE(bar.ratio(), enoughContrast) << bar.describe();
}

INSTANTIATE_TEST_SUITE_P(Appearances, HighContrastMenuBar,
                         ::testing::Values(Shown{"HighContrast", true},
                                           Shown{"HighContrast", false},
                                           Shown{"HighContrastInverse", false}),
                         [](const auto& info) {
                           return std::string(info.param.desktop) +
                                  (info.param.dark ? "Dark" : "Light");
                         });

TEST_F(HighContrast, AnAlertIsReadableInTheDarkAppearance) {
  startWithPage("dialogs", {"alert"});
  std::optional<TopWindow> alert;
  ASSERT_TRUE(pollUntil(
      [&] {
        const auto dialogs = windowsOfType("dialog");
        if (!dialogs.empty()) {
          alert = dialogs.front();
        }
        return alert.has_value();
      },
      30s))
      << "no alert appeared";
  const Rect& frame = alert->frame;
  const Rect inside{frame.x + 8, frame.y + 8, frame.width - 16, frame.height - 16};
  const Contrast dialog = measure(settle("high-contrast-alert"), inside);
  EXPECT_LT(luminance(dialog.ground), 0.2)
      << "the dialog is not dark like the window: " << dialog.describe();
  EXPECT_GE(dialog.ratio(), enoughContrast) << dialog.describe();
}

}  // namespace
}  // namespace quendrix::e2e
