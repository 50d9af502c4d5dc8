#pragma once

#include <gtk/gtk.h>

#include <string>

#include "platform/appearance.h"
#include "platform/glib/glib_ptr.h"

namespace quendrix::platform::gtk {

// The look of one window: its background colour, and a title bar and menu bar that let that
// colour show through. One style sheet on the screen (the display on GTK 4), addressed to the
// window by name.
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
#if GTK_MAJOR_VERSION >= 4
  glib::GRefPtr<GdkDisplay> display_;
#endif
  std::string selector_;
  std::string background_;
  bool transparentBars_;
};

}  // namespace quendrix::platform::gtk
