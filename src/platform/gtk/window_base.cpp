/*
 * Carries out the window operations that need no toolkit-specific subclass. Calls that act on the
 * GTK window fetch it through gtkWindow(), which gives null after destruction, so on a closed
 * window they do nothing. Subclasses feed events in through report(), closeAllowed() and
 * windowDestroyed(), and these pass them to the observer and the close handler.
 */
#include "platform/gtk/window_base.h"

#include <utility>

#include "platform/gtk/theme_settings.h"

namespace quendrix::platform::gtk {

// GTK reads the names before the colon as the left side and those after it as the right. Minimise
// and close without resize give ":minimize,close"; no flag at all leaves ":", which shows no
// buttons.
std::string decorationLayout(unsigned styleMask) {
  std::string layout = ":";
  const auto add = [&layout](const char* button) {
    if (layout.size() > 1) {
      layout += ",";
    }
    layout += button;
  };
  if (styleMask & miniaturizable) {
    add("minimize");
  }
  if (styleMask & resizable) {
    add("maximize");
  }
  if (styleMask & closable) {
    add("close");
  }
  return layout;
}

// Halves round up: 10.4 gives 10 and 10.5 gives 11. Zero, negative values and NaN fail the
// comparison and give 0.
int points(double value) {
  return value > 0 ? static_cast<int>(value + 0.5) : 0;
}

WindowBase::WindowBase(GtkWindow* window, bool transparentBars)
    : window_(glib::retainGRef(window)), style_(window, transparentBars) {}

GtkWindow* WindowBase::gtkWindow() const {
  // The reference in window_ outlasts the window's destruction, so the flag decides here, not the
  // pointer.
  return destroyed_ ? nullptr : window_.get();
}

std::string WindowBase::desktopTheme() const {
  // The qualifier is needed: the bare name would find this method and recurse without end.
  return gtk::desktopTheme();
}

void WindowBase::setAppearance(Appearance appearance, std::string_view theme) {
  gtk::setTheme(theme, appearance == Appearance::dark);
}

void WindowBase::setBackgroundColor(const Color& color) {
  style_.setBackground(color);
}

void WindowBase::makeKeyAndOrderFront() {
  if (GtkWindow* window = gtkWindow()) {
    gtk_window_present(window);
  }
}

void WindowBase::miniaturize() {
  if (GtkWindow* window = gtkWindow()) {
#if GTK_MAJOR_VERSION >= 4
    gtk_window_minimize(window);
#else
    gtk_window_iconify(window);
#endif
  }
}

void WindowBase::setFullScreen(bool fullScreen) {
  if (GtkWindow* window = gtkWindow()) {
    if (fullScreen) {
      gtk_window_fullscreen(window);
    } else {
      gtk_window_unfullscreen(window);
    }
  }
}

void WindowBase::performClose() {
  if (GtkWindow* window = gtkWindow()) {
    gtk_window_close(window);
  }
}

void WindowBase::setCloseRequestHandler(std::function<bool()> handler) {
  closeRequest_ = std::move(handler);
}

void WindowBase::setFrameObserver(FrameObserver observer) {
  // After destruction an observer is dropped at once, so a closed window does not keep alive what
  // it captured.
  frameObserver_ = destroyed_ ? nullptr : std::move(observer);
}

void WindowBase::showProgress(const std::optional<ProgressIndicator>& indicator) {
  // The bar goes with the window's title bar: a download stopped by the quit ends after it.
  if (!progress_ || destroyed_) {
    return;
  }
  if (!indicator) {
    gtk_widget_set_visible(progress_, FALSE);
    return;
  }
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progress_), indicator->fraction);
  gtk_progress_bar_set_text(GTK_PROGRESS_BAR(progress_), indicator->text.c_str());
  gtk_widget_set_visible(progress_, TRUE);
}

void WindowBase::setFindBarHandlers(FindBarHandlers handlers) {
  findBar_.setHandlers(std::move(handlers));
}

void WindowBase::showFindBar() {
  findBar_.show();
}

void WindowBase::hideFindBar() {
  findBar_.hide();
  // Typing goes back to the page instead of staying with the hidden bar.
  if (page_) {
    gtk_widget_grab_focus(page_);
  }
}

void WindowBase::setFindBarStatus(const std::string& text) {
  findBar_.setStatus(text);
}

void WindowBase::addProgressBar(GtkHeaderBar* bar) {
  progress_ = gtk_progress_bar_new();
  gtk_progress_bar_set_show_text(GTK_PROGRESS_BAR(progress_), TRUE);
  gtk_widget_set_valign(progress_, GTK_ALIGN_CENTER);
#if GTK_MAJOR_VERSION >= 4
  gtk_widget_set_visible(progress_, FALSE);
#else
  // GTK 3 widgets start hidden, but a gtk_widget_show_all on the window would reveal the empty
  // bar; this exempts it.
  gtk_widget_set_no_show_all(progress_, TRUE);
#endif
  gtk_header_bar_pack_end(bar, progress_);
}

void WindowBase::report(FrameEvent event) {
  if (event == FrameEvent::closing) {
    if (closingReported_) {
      return;
    }
    // Set before the observer runs, so a closing reported again from inside it stops at the check
    // above.
    closingReported_ = true;
  }
  // A copy: the observer may replace itself.
  if (FrameObserver observer = frameObserver_) {
    observer(event);
  }
}

bool WindowBase::closeAllowed() const {
  if (!closeRequest_) {
    return true;
  }
  // A copy: the handler may replace itself.
  const auto handler = closeRequest_;
  return handler();
}

void WindowBase::windowDestroyed() {
  // Reported while destroyed_ is still false, so the observer can still reach the window through
  // gtkWindow().
  report(FrameEvent::closing);
  destroyed_ = true;
  frameObserver_ = nullptr;
}

void WindowBase::applyMaximized(bool maximized) {
  if (GtkWindow* window = gtkWindow()) {
    if (maximized) {
      gtk_window_maximize(window);
    } else {
      gtk_window_unmaximize(window);
    }
  }
}

}  // namespace quendrix::platform::gtk
