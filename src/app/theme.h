#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quendrix::app {

enum class Theme { light, dark };

// Components from 0 to 1.
struct Color {
  double red;
  double green;
  double blue;
  double alpha;

  bool operator==(const Color&) const = default;
};

inline constexpr Color darkBackground{0.086, 0.067, 0.055, 1.0};
inline constexpr Color lightBackground{1.0, 1.0, 1.0, 1.0};

// The system's own preference at this moment: its best match among dark and light, or nothing.
using SystemAppearance = std::function<std::optional<Theme>()>;

// "dark" is dark; "auto" is whatever the system prefers now (light when it says nothing); every
// other value, compared exactly, is light. The system is asked only for "auto".
Theme resolveTheme(std::string_view value, const SystemAppearance& systemAppearance);

// The window background behind the page for a theme.
Color backgroundColor(Theme theme);

// A CSS colour with the components as percentages, e.g. "rgba(8.6%,6.7%,5.5%,1)".
std::string cssColor(Color color);

}  // namespace quendrix::app
