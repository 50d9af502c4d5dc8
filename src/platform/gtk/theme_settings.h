#pragma once

#include <string>
#include <string_view>

#include "platform/appearance.h"

namespace quendrix::platform::gtk {

// "rgba(22,17,14,1)": 0..255 components and a decimal point whatever the locale.
std::string cssColor(const Color& color);

// Dark or light for every window, dialog and panel of the application, and for the pages'
// prefers-color-scheme, which WebKit takes from the theme's variant; shown in `theme` unless
// it is empty.
void setTheme(std::string_view theme, bool dark);

// Takes a theme that GTK_THEME names out of the environment, before the toolkit reads it: GTK
// and WebKit would each keep its variant whatever the application asks for. It is kept as the
// desktop's theme.
void takeThemeFromEnvironment();

// The theme GTK_THEME named at the start, or else the toolkit's theme setting; empty without.
std::string desktopTheme();

}  // namespace quendrix::platform::gtk
