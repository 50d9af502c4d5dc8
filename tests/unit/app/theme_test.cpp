/*
 * Checks the rules that choose colours and desktop theme. resolveTheme turns the page's setting,
 * and for "auto" the system's preference, into dark or light. That appearance then picks the
 * background colour and, through shownTheme, the variant of the desktop's theme. A fake system
 * appearance supplies the preference and counts how often it is asked.
 */
#include "app/theme.h"

#include <gtest/gtest.h>

#include "tests/support/fake_system_appearance.h"

namespace quendrix::app {
namespace {

using platform::Appearance;

TEST(Theme, ResolvesExactValuesOnly) {
  struct Case {
    std::string_view value;
    std::optional<Appearance> system;
    Appearance expected;
  };
  // Only the exact words count. The system is set to dark in the malformed rows, so a value
  // wrongly read as "auto" or "dark" would show up as dark instead of the light default.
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
  // The count shows that a fixed choice is settled without the system; the result alone could not
  // tell.
  EXPECT_EQ(system.questions, 0);
  resolveTheme("auto", &system);
  EXPECT_EQ(system.questions, 1);
  // With no system to ask, "auto" falls back to light, just as it does when the system has no
  // preference.
  EXPECT_EQ(resolveTheme("auto", nullptr), Appearance::light);
}

TEST(Theme, AThemeKeepsItsFamilyAndLosesItsVariant) {
  struct Case {
    const char* name;
    // The ":dark" variant and a "-dark" ending in either case are both dropped, so "Arc-Dark:dark"
    // gives "Arc". A name that is nothing but the ending stays whole, since no family would be
    // left.
    const char* family;
  } cases[] = {
      {"Adwaita", "Adwaita"},      {"Adwaita:dark", "Adwaita"},
      {"Adwaita-dark", "Adwaita"}, {"Yaru-Dark", "Yaru"},
      {"Arc-Dark:dark", "Arc"},    {"HighContrast", "HighContrast"},
      {"-dark", "-dark"},          {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(themeFamily(c.name), c.family) << c.name;
  }
}

TEST(Theme, HighContrastIsShownInverseWhenDarkAndPlainWhenLight) {
  // The desktop's theme (GTK_THEME or gtk-theme-name) and the appearance: the theme shown.
  struct Case {
    const char* desktop;
    Appearance appearance;
    const char* shown;
  } cases[] = {
      {"HighContrast", Appearance::dark, "HighContrastInverse"},
      {"HighContrast", Appearance::light, "HighContrast"},
      {"HighContrastInverse", Appearance::dark, "HighContrastInverse"},
      {"HighContrastInverse", Appearance::light, "HighContrast"},
      {"HighContrast:dark", Appearance::dark, "HighContrastInverse"},
      {"HighContrast:dark", Appearance::light, "HighContrast"},
      {"Adwaita", Appearance::dark, "Adwaita"},
      {"Adwaita:dark", Appearance::light, "Adwaita"},
      {"Yaru-dark", Appearance::dark, "Yaru"},
      {"highcontrast", Appearance::dark, "highcontrast"},
      {"", Appearance::dark, ""},
  };
  for (const auto& c : cases) {
    // The variant is removed before the high contrast rule applies: "HighContrast:dark" in light
    // gives "HighContrast". The name match is case-sensitive, so "highcontrast" passes through
    // unchanged.
    EXPECT_EQ(shownTheme(c.desktop, c.appearance), c.shown)
        << c.desktop << (c.appearance == Appearance::dark ? " dark" : " light");
  }
}

TEST(Theme, BackgroundColours) {
  EXPECT_EQ(backgroundColor(Appearance::dark), (platform::Color{0.086, 0.067, 0.055, 1.0}));
  EXPECT_EQ(backgroundColor(Appearance::light), (platform::Color{1.0, 1.0, 1.0, 1.0}));
}

TEST(Theme, ColorSchemeSetting) {
  EXPECT_EQ(appearanceForColorScheme(1), Appearance::dark);
  EXPECT_EQ(appearanceForColorScheme(2), Appearance::light);
  // 0 and unknown numbers give no preference rather than light, which leaves the default to
  // resolveTheme.
  EXPECT_EQ(appearanceForColorScheme(0), std::nullopt);
  EXPECT_EQ(appearanceForColorScheme(7), std::nullopt);
}

}  // namespace
}  // namespace quendrix::app
