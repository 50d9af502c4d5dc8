/*
 * Extends the display's icon theme with the icons beside the resources and looks up the
 * application's icon there; without a display it adds nothing and finds nothing.
 */
#include "platform/gtk/app_icon.h"

#include <gtk/gtk.h>

#include "platform/application.h"

namespace quendrix::platform::gtk {

namespace {

// The display's icon theme; nothing without a display.
GtkIconTheme* iconTheme() {
#if GTK_MAJOR_VERSION >= 4
  GdkDisplay* display = gdk_display_get_default();
  return display ? gtk_icon_theme_get_for_display(display) : nullptr;
#else
  return gtk_icon_theme_get_default();
#endif
}

}  // namespace

void addBundledIcons(const std::optional<std::filesystem::path>& resources) {
  GtkIconTheme* theme = iconTheme();
  if (!resources || !theme) {
    return;
  }
  // The folder is a sibling of the resources: /opt/q/share/resources gives /opt/q/share/icons.
  const std::filesystem::path icons = resources->parent_path() / "icons";
  std::error_code error;
  // With the error code, a missing or unreadable folder counts as absent instead of throwing.
  if (std::filesystem::is_directory(icons, error)) {
#if GTK_MAJOR_VERSION >= 4
    gtk_icon_theme_add_search_path(theme, icons.c_str());
#else
    gtk_icon_theme_append_search_path(theme, icons.c_str());
#endif
  }
}

bool appIconInstalled() {
  GtkIconTheme* theme = iconTheme();
  return theme && gtk_icon_theme_has_icon(theme, applicationId);
}

}  // namespace quendrix::platform::gtk
