#include "platform/gtk4/window_style.h"

#include <atomic>

#include "platform/gtk/theme_settings.h"

namespace quendrix::platform::gtk4 {

namespace {

std::string windowName() {
  static std::atomic<unsigned> next{1};
  return "quendrix-window-" + std::to_string(next++);
}

}  // namespace

WindowStyle::WindowStyle(GtkWindow* window, bool transparentBars)
    : provider_(glib::adoptGRef(gtk_css_provider_new())),
      display_(glib::retainGRef(gtk_widget_get_display(GTK_WIDGET(window)))),
      transparentBars_(transparentBars) {
  const std::string name = windowName();
  gtk_widget_set_name(GTK_WIDGET(window), name.c_str());
  selector_ = "window#" + name;
  gtk_style_context_add_provider_for_display(display_.get(), GTK_STYLE_PROVIDER(provider_.get()),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  apply();
}

WindowStyle::~WindowStyle() {
  gtk_style_context_remove_provider_for_display(display_.get(),
                                                GTK_STYLE_PROVIDER(provider_.get()));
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
  // The theme keeps the border it gives a window without a compositor to grab also over the
  // whole screen, where nothing is to be grabbed and the page is to fill it.
  css += selector_ + ".fullscreen, " + selector_ +
         ".maximized { padding: 0; border-width: 0; box-shadow: none; }\n";
  if (transparentBars_) {
    // The header bar paints a colour of its own over the window's: it takes the window's
    // colour itself, so that it looks transparent over the window.
    const std::string behind = background_.empty() ? "transparent" : background_;
    css += selector_ + " headerbar, " + selector_ +
           " headerbar:backdrop { background-color: " + behind +
           "; background-image: none; border-color: transparent; box-shadow: none; }\n";
    css += selector_ + " menubar, " + selector_ +
           " popovermenubar { background-color: transparent; background-image: none; " +
           "box-shadow: none; }\n";
  }
  gtk_css_provider_load_from_data(provider_.get(), css.c_str(), static_cast<gssize>(css.size()));
}

}  // namespace quendrix::platform::gtk4
