/*
 * Maps a theme setting or a colour-scheme number to an appearance, and an appearance to the
 * window's background colour.
 */
#include "app/theme.h"

namespace quendrix::app {

platform::Appearance resolveTheme(std::string_view value, platform::SystemAppearance* system) {
  if (value == "dark") {
    return platform::Appearance::dark;
  }
  // With a null `system`, "auto" falls through to light, just as an unknown value such as "Dark"
  // does.
  if (value == "auto" && system) {
    return system->bestMatch().value_or(platform::Appearance::light);
  }
  return platform::Appearance::light;
}

platform::Color backgroundColor(platform::Appearance appearance) {
  return appearance == platform::Appearance::dark ? darkBackground : lightBackground;
}

std::optional<platform::Appearance> appearanceForColorScheme(std::uint32_t scheme) {
  switch (scheme) {
    case 1:
      return platform::Appearance::dark;
    case 2:
      return platform::Appearance::light;
    default:
      return std::nullopt;
  }
}

}  // namespace quendrix::app
