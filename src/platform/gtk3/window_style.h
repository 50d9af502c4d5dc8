#pragma once

#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "platform/appearance.h"
#include "platform/glib/glib_ptr.h"

namespace quendrix::platform::gtk3 {

// The look of one window: its background colour, and a title bar and menu bar that let that
// colour show through. One style sheet on the screen, addressed to the window by name.
class WindowStyle {
 public:
  WindowStyle(GtkWindow* window, bool transparentBars);
  ~WindowStyle();
  WindowStyle(const WindowStyle&) = delete;
  WindowStyle& operator=(const WindowStyle&) = delete;

  void setBackground(const Color& color);

 private:
  void apply();

  glib::GRefPtr<GtkCssProvider> provider_;
  std::string selector_;
  std::string background_;
  bool transparentBars_;
};

// "rgba(22,17,14,1)": 0..255 components and a decimal point whatever the locale.
std::string cssColor(const Color& color);

// Dark or light for every window, dialog and panel of the application, and for the pages'
// prefers-color-scheme, which WebKit takes from the theme's variant. The theme keeps its
// family (Adwaita, Yaru) but loses a variant in its name, which would win over the choice.
void setPreferDarkTheme(bool dark);

// Takes a theme that GTK_THEME names out of the environment, before the toolkit reads it: GTK
// and WebKit would each keep its variant whatever the application asks for. The family it
// names is kept for setPreferDarkTheme.
void takeThemeFromEnvironment();

// "Adwaita" for "Adwaita:dark", "Adwaita-dark" or "Adwaita".
std::string themeFamily(std::string_view name);

// The theme a family is shown in for an appearance: the family itself, except high contrast,
// whose dark appearance is its inverse ("HighContrastInverse") and light one "HighContrast".
std::string themeNameFor(std::string_view family, bool dark);

}  // namespace quendrix::platform::gtk3
