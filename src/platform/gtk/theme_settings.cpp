/*
 * Turns colours into CSS text and carries theme choices between the application and GTK's
 * settings. takeThemeFromEnvironment has to run before GTK starts; desktopTheme then prefers the
 * name kept there over the live setting, which setTheme may itself have changed.
 */
#include "platform/gtk/theme_settings.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

#include "platform/glib/glib_ptr.h"

namespace quendrix::platform::gtk {

namespace {

long component(double value) {
  // Clamping first keeps the result within 0 to 255; 0.5 gives 127.5, which rounds to 128.
  return std::lround(std::clamp(value, 0.0, 1.0) * 255.0);
}

// The theme GTK_THEME named at the start; main thread only.
std::string& environmentTheme() {
  static std::string theme;
  return theme;
}

}  // namespace

std::string cssColor(const Color& color) {
  char alpha[G_ASCII_DTOSTR_BUF_SIZE];
  g_ascii_formatd(alpha, sizeof alpha, "%.3f", std::clamp(color.alpha, 0.0, 1.0));
  return "rgba(" + std::to_string(component(color.red)) + "," +
         std::to_string(component(color.green)) + "," + std::to_string(component(color.blue)) +
         "," + alpha + ")";
}

void takeThemeFromEnvironment() {
  const gchar* named = g_getenv("GTK_THEME");
  if (named && *named) {
    // Copied before the variable is removed, as the pointer from g_getenv may not outlive
    // g_unsetenv.
    environmentTheme() = named;
  }
  g_unsetenv("GTK_THEME");
}

std::string desktopTheme() {
  if (!environmentTheme().empty()) {
    return environmentTheme();
  }
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) {
    return {};
  }
  gchar* name = nullptr;
  g_object_get(settings, "gtk-theme-name", &name, nullptr);
  const glib::GUniquePtr<gchar> current(name);
  return current ? current.get() : std::string();
}

void setTheme(std::string_view theme, bool dark) {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) {
    return;
  }
  gchar* name = nullptr;
  g_object_get(settings, "gtk-theme-name", &name, nullptr);
  const glib::GUniquePtr<gchar> current(name);
  // An empty theme, or the name already set, leaves the setting alone; the dark preference below
  // is written either way.
  if (!theme.empty() && (!current || theme != current.get())) {
    g_object_set(settings, "gtk-theme-name", std::string(theme).c_str(), nullptr);
  }
  g_object_set(settings, "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
}

}  // namespace quendrix::platform::gtk
