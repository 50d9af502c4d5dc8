/*
 * Keeps one window's style sheet registered on its screen for as long as the object lives. The
 * constructor registers the provider once; after that, apply rewrites the whole text from the
 * stored background and bar setting. setBackground only stores the colour and calls apply.
 */
#include "platform/gtk3/window_style.h"

#include <atomic>

#include "platform/gtk/theme_settings.h"

namespace quendrix::platform::gtk3 {

namespace {

std::string windowName() {
  static std::atomic<unsigned> next{1};
  // The first window gets quendrix-window-1, the next quendrix-window-2. The sheet is seen
  // screen-wide, so a shared name would colour both windows.
  return "quendrix-window-" + std::to_string(next++);
}

}  // namespace

WindowStyle::WindowStyle(GtkWindow* window, bool transparentBars)
    : provider_(glib::adoptGRef(gtk_css_provider_new())), transparentBars_(transparentBars) {
  const std::string name = windowName();
  gtk_widget_set_name(GTK_WIDGET(window), name.c_str());
  selector_ = "window#" + name;
  gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(GTK_WIDGET(window)),
                                            GTK_STYLE_PROVIDER(provider_.get()),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  apply();
}

WindowStyle::~WindowStyle() {
  // The screen holds its own reference to the provider, so the sheet would outlive this object if
  // it were not removed.
  if (GdkScreen* screen = gdk_screen_get_default()) {
    gtk_style_context_remove_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider_.get()));
  }
}

void WindowStyle::setBackground(const Color& color) {
  background_ = gtk::cssColor(color);
  apply();
}

void WindowStyle::apply() {
  std::string css;
  // Empty until setBackground is called; the theme's background then stays.
  if (!background_.empty()) {
    css +=
        selector_ + ", " + selector_ + ".background { background-color: " + background_ + "; }\n";
  }
  if (transparentBars_) {
    // GTK paints the window's background below the title bar only, so the header bar takes
    // the window's colour itself: it looks transparent over the window.
    const std::string behind = background_.empty() ? "transparent" : background_;
    css += selector_ + " headerbar, " + selector_ +
           " headerbar:backdrop { background-color: " + behind +
           "; background-image: none; border-color: transparent; box-shadow: none; }\n";
    css += selector_ + " menubar { background-color: transparent; background-image: none; " +
           "box-shadow: none; }\n";
  }
  // Loading replaces the provider's earlier rules, so the text must hold them all each time.
  gtk_css_provider_load_from_data(provider_.get(), css.c_str(), static_cast<gssize>(css.size()),
                                  nullptr);
}

}  // namespace quendrix::platform::gtk3
