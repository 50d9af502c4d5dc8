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
// prefers-color-scheme, which WebKit takes from the theme's variant; shown in `theme` unless
// it is empty.
void setTheme(std::string_view theme, bool dark);

// Takes a theme that GTK_THEME names out of the environment, before the toolkit reads it: GTK
// and WebKit would each keep its variant whatever the application asks for. It is kept as the
// desktop's theme.
void takeThemeFromEnvironment();

// The theme GTK_THEME named at the start, or else the toolkit's theme setting; empty without.
std::string desktopTheme();

}  // namespace quendrix::platform::gtk3
