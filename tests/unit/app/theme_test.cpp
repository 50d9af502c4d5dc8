#include "app/theme.h"

#include <gtest/gtest.h>

namespace quendrix::app {
namespace {

TEST(Theme, ResolvesExactValuesOnly) {
  struct Case {
    std::string_view value;
    std::optional<Theme> system;
    Theme expected;
  };
  const Case cases[] = {
      {"dark", Theme::light, Theme::dark},  {"auto", Theme::dark, Theme::dark},
      {"auto", Theme::light, Theme::light}, {"auto", std::nullopt, Theme::light},
      {"light", Theme::dark, Theme::light}, {"", Theme::dark, Theme::light},
      {"Dark", Theme::dark, Theme::light},  {" dark", Theme::dark, Theme::light},
      {"dark ", Theme::dark, Theme::light}, {"AUTO", Theme::dark, Theme::light},
      {"auto ", Theme::dark, Theme::light},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolveTheme(c.value, [&] { return c.system; }), c.expected) << c.value;
  }
}

TEST(Theme, AsksTheSystemOnlyForAuto) {
  int asked = 0;
  const SystemAppearance system = [&] {
    ++asked;
    return std::optional(Theme::dark);
  };
  resolveTheme("dark", system);
  resolveTheme("light", system);
  EXPECT_EQ(asked, 0);
  resolveTheme("auto", system);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(resolveTheme("auto", SystemAppearance{}), Theme::light);
}

TEST(Theme, BackgroundColours) {
  EXPECT_EQ(backgroundColor(Theme::dark), (Color{0.086, 0.067, 0.055, 1.0}));
  EXPECT_EQ(backgroundColor(Theme::light), (Color{1.0, 1.0, 1.0, 1.0}));
  EXPECT_EQ(cssColor(darkBackground), "rgba(8.6%,6.7%,5.5%,1)");
  EXPECT_EQ(cssColor(lightBackground), "rgba(100%,100%,100%,1)");
}

}  // namespace
}  // namespace quendrix::app
