#include "app/theme.h"

#include <cstdio>

namespace quendrix::app {

Theme resolveTheme(std::string_view value, const SystemAppearance& systemAppearance) {
  if (value == "dark") {
    return Theme::dark;
  }
  if (value == "auto" && systemAppearance) {
    return systemAppearance().value_or(Theme::light);
  }
  return Theme::light;
}

Color backgroundColor(Theme theme) {
  return theme == Theme::dark ? darkBackground : lightBackground;
}

std::string cssColor(Color color) {
  char text[96];
  std::snprintf(text, sizeof text, "rgba(%g%%,%g%%,%g%%,%g)", color.red * 100, color.green * 100,
                color.blue * 100, color.alpha);
  return text;
}

}  // namespace quendrix::app
