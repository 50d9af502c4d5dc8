#include "platform/gtk/window_style.h"

#include <atomic>

#include "platform/gtk/theme_settings.h"

namespace quendrix::platform::gtk {

namespace {

std::string windowName() {
  // Numbers count up and are not handed back, so a new window does not match the sheet of an
  // earlier one.
  static std::atomic<unsigned> next{1};
  return "quendrix-window-" + std::to_string(next++);
}

}  // namespace

WindowStyle::WindowStyle(GtkWindow* window, bool transparentBars)
    : provider_(glib::adoptGRef(gtk_css_provider_new())),
#if GTK_MAJOR_VERSION >= 4
      display_(glib::retainGRef(gtk_widget_get_display(GTK_WIDGET(window)))),
#endif
      transparentBars_(transparentBars) {
  const std::string name = windowName();
  gtk_widget_set_name(GTK_WIDGET(window), name.c_str());
  selector_ = "window#" + name;
#if GTK_MAJOR_VERSION >= 4
  gtk_style_context_add_provider_for_display(display_.get(), GTK_STYLE_PROVIDER(provider_.get()),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
#else
  gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(GTK_WIDGET(window)),
                                            GTK_STYLE_PROVIDER(provider_.get()),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
#endif
  apply();
}

WindowStyle::~WindowStyle() {
#if GTK_MAJOR_VERSION >= 4
  gtk_style_context_remove_provider_for_display(display_.get(),
                                                GTK_STYLE_PROVIDER(provider_.get()));
#else
  if (GdkScreen* screen = gdk_screen_get_default()) {
    gtk_style_context_remove_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider_.get()));
  }
#endif
}

void WindowStyle::setBackground(const Color& color) {
  background_ = gtk::cssColor(color);
  apply();
}

void WindowStyle::apply() {
  std::string css;
  if (!background_.empty()) {
    css +=
        selector_ + ", " + selector_ + ".background { background-color: " + background_ + "; }\n";
  }
#if GTK_MAJOR_VERSION >= 4
  // The theme keeps the border it gives a window without a compositor to grab also over the
  // whole screen, where nothing is to be grabbed and the page is to fill it.
  css += selector_ + ".fullscreen, " + selector_ +
         ".maximized { padding: 0; border-width: 0; box-shadow: none; }\n";
#endif
  if (transparentBars_) {
#if GTK_MAJOR_VERSION >= 4
    // The header bar paints a colour of its own over the window's: it takes the window's
    // colour itself, so that it looks transparent over the window.
#else
    // GTK paints the window's background below the title bar only, so the header bar takes
    // the window's colour itself: it looks transparent over the window.
#endif
    const std::string behind = background_.empty() ? "transparent" : background_;
    css += selector_ + " headerbar, " + selector_ +
           " headerbar:backdrop { background-color: " + behind +
           "; background-image: none; border-color: transparent; box-shadow: none; }\n";
#if GTK_MAJOR_VERSION >= 4
    css += selector_ + " menubar, " + selector_ +
           " popovermenubar { background-color: transparent; background-image: none; " +
           "box-shadow: none; }\n";
#else
    css += selector_ + " menubar { background-color: transparent; background-image: none; " +
           "box-shadow: none; }\n";
#endif
  }
#if GTK_MAJOR_VERSION >= 4
  gtk_css_provider_load_from_data(provider_.get(), css.c_str(), static_cast<gssize>(css.size()));
#else
  gtk_css_provider_load_from_data(provider_.get(), css.c_str(), static_cast<gssize>(css.size()),
                                  nullptr);
#endif
}

}  // namespace quendrix::platform::gtk
