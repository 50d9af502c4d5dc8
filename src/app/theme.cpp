/*
 * Maps theme values, theme names and the desktop's colour-scheme number to an appearance, a theme
 * to show and a background colour. The functions keep no state, so "auto" is resolved afresh on
 * each call.
 */
#include "app/theme.h"

#include <algorithm>

namespace quendrix::app {

platform::Appearance resolveTheme(std::string_view value, platform::SystemAppearance* system) {
  if (value == "dark") {
    return platform::Appearance::dark;
  }
  if (value == "auto" && system) {
    return system->bestMatch().value_or(platform::Appearance::light);
  }
  return platform::Appearance::light;
}

std::string themeFamily(std::string_view name) {
  // Without a colon find() returns npos, and substr() then keeps the whole name.
  name = name.substr(0, name.find(':'));
  constexpr std::string_view darkSuffix = "-dark";
  // Strictly longer, so a theme named just "-dark" keeps its name instead of becoming empty.
  if (name.size() > darkSuffix.size()) {
    const std::string_view end = name.substr(name.size() - darkSuffix.size());
    // Only the name's letters are lowered, so darkSuffix itself must stay in lower case;
    // "Adwaita-Dark" gives "Adwaita".
    const bool dark = std::equal(end.begin(), end.end(), darkSuffix.begin(), [](char a, char b) {
      return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
    if (dark) {
      name.remove_suffix(darkSuffix.size());
    }
  }
  return std::string(name);
}

std::string shownTheme(std::string_view desktopTheme, platform::Appearance appearance) {
  const std::string family = themeFamily(desktopTheme);
  // The high-contrast family has no dark variant of its own: GTK would fall back to its light
  // one under the window's dark colours. Its inverse is the dark one.
  if (family == "HighContrast" || family == "HighContrastInverse") {
    // The desktop theme may itself be the inverse; a light appearance then brings it back to
    // "HighContrast".
    return appearance == platform::Appearance::dark ? "HighContrastInverse" : "HighContrast";
  }
  return family;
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
