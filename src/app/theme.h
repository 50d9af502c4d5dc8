#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/appearance.h"

namespace quendrix::app {

inline constexpr platform::Color darkBackground{0.086, 0.067, 0.055, 1.0};
inline constexpr platform::Color lightBackground{1.0, 1.0, 1.0, 1.0};

// "dark" is dark; "auto" is whatever the system prefers now (light when it says nothing or
// there is no system to ask); every other value, compared exactly, is light. The system is
// asked only for "auto".
platform::Appearance resolveTheme(std::string_view value, platform::SystemAppearance* system);

// "Adwaita" for "Adwaita:dark", "Adwaita-dark" or "Adwaita": a theme's family without its
// variant, which would win over the appearance.
std::string themeFamily(std::string_view name);

// The theme the window shows for the desktop's theme and an appearance: the desktop theme's
// family, except high contrast, whose dark appearance is its inverse ("HighContrastInverse")
// and light one "HighContrast". Empty when the desktop names none.
std::string shownTheme(std::string_view desktopTheme, platform::Appearance appearance);

// The window background behind the page for an appearance.
platform::Color backgroundColor(platform::Appearance appearance);

// The desktop's colour-scheme setting (0 no preference, 1 dark, 2 light) as an appearance:
// nothing for no preference or a value it does not know.
std::optional<platform::Appearance> appearanceForColorScheme(std::uint32_t scheme);

}  // namespace quendrix::app
