#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/appearance.h"

namespace quendrix::app {

inline constexpr platform::Color darkBackground{0.086, 0.067, 0.055, 1.0};
inline constexpr platform::Color lightBackground{1.0, 1.0, 1.0, 1.0};

// "dark" is dark; "auto" is whatever the system prefers now (light when it says nothing or
// there is no system to ask); every other value, compared exactly, is light. The system is
// asked only for "auto".
platform::Appearance resolveTheme(std::string_view value, platform::SystemAppearance* system);

// The window background behind the page for an appearance.
platform::Color backgroundColor(platform::Appearance appearance);

// The desktop's colour-scheme setting (0 no preference, 1 dark, 2 light) as an appearance:
// nothing for no preference or a value it does not know.
std::optional<platform::Appearance> appearanceForColorScheme(std::uint32_t scheme);

}  // namespace quendrix::app
