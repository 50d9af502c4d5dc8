/*
 * Checks how the stored theme value and the system's preference together give a light or dark
 * appearance, and which background colour follows from it. A fake system supplies the preference
 * and counts how often it is asked.
 */
#include "app/theme.h"

#include <gtest/gtest.h>

#include "tests/support/fake_system_appearance.h"

namespace quendrix::app {
namespace {

using platform::Appearance;

// Matching is exact in case and spacing. Anything but "dark" and "auto" gives light, even on a
// dark system, and so does "auto" when the system has no preference.
TEST(Theme, ResolvesExactValuesOnly) {
  struct Case {
    std::string_view value;
    std::optional<Appearance> system;
    Appearance expected;
  };
  const Case cases[] = {
      {"dark", Appearance::light, Appearance::dark},
      {"auto", Appearance::dark, Appearance::dark},
      {"auto", Appearance::light, Appearance::light},
      {"auto", std::nullopt, Appearance::light},
      {"light", Appearance::dark, Appearance::light},
      {"", Appearance::dark, Appearance::light},
      {"Dark", Appearance::dark, Appearance::light},
      {" dark", Appearance::dark, Appearance::light},
      {"dark ", Appearance::dark, Appearance::light},
      {"AUTO", Appearance::dark, Appearance::light},
      {"auto ", Appearance::dark, Appearance::light},
  };
  for (const auto& c : cases) {
    testing::FakeSystemAppearance system;
    system.preference = c.system;
    EXPECT_EQ(resolveTheme(c.value, &system), c.expected) << c.value;
  }
}

TEST(Theme, AsksTheSystemOnlyForAuto) {
  testing::FakeSystemAppearance system;
  system.preference = Appearance::dark;
  resolveTheme("dark", &system);
  resolveTheme("light", &system);
  // A fixed theme settles the matter without a question to the system; the count rises only with
  // "auto" below.
  EXPECT_EQ(system.questions, 0);
  resolveTheme("auto", &system);
  EXPECT_EQ(system.questions, 1);
  // A null system is allowed and counts as having no preference.
  EXPECT_EQ(resolveTheme("auto", nullptr), Appearance::light);
}

TEST(Theme, BackgroundColours) {
  EXPECT_EQ(backgroundColor(Appearance::dark), (platform::Color{0.086, 0.067, 0.055, 1.0}));
  EXPECT_EQ(backgroundColor(Appearance::light), (platform::Color{1.0, 1.0, 1.0, 1.0}));
}

TEST(Theme, ColorSchemeSetting) {
  // The desktop's setting uses 1 for dark and 2 for light. Zero and unknown numbers give no
  // preference, which "auto" then turns into light.
  EXPECT_EQ(appearanceForColorScheme(1), Appearance::dark);
  EXPECT_EQ(appearanceForColorScheme(2), Appearance::light);
  EXPECT_EQ(appearanceForColorScheme(0), std::nullopt);
  EXPECT_EQ(appearanceForColorScheme(7), std::nullopt);
}

}  // namespace
}  // namespace quendrix::app
