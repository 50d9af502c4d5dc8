#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/glib/glib_ptr.h"
#include "platform/gtk/find_bar.h"
#include "platform/gtk/window_style.h"
#include "platform/window.h"

namespace quendrix::platform::gtk {

// The controls the style allows, on the trailing side of the header bar.
std::string decorationLayout(unsigned styleMask);

// A size in points, rounded; nothing for a negative one.
int points(double value);

// What a skin's window does the same on both toolkits: its style, its states (minimised, full
// screen, maximised), the close request, the frame observer, the title bar's progress and the find
// bar.
class WindowBase : public Window {
 public:
  // Nothing once the window has been destroyed (closed).
  GtkWindow* gtkWindow() const;

  std::string desktopTheme() const override;
  void setAppearance(Appearance appearance, std::string_view theme) override;
  void setBackgroundColor(const Color& color) override;
  void makeKeyAndOrderFront() override;
  void miniaturize() override;
  void setFullScreen(bool fullScreen) override;
  void performClose() override;
  void setCloseRequestHandler(std::function<bool()> handler) override;
  void setFrameObserver(FrameObserver observer) override;
  void showProgress(const std::optional<ProgressIndicator>& indicator) override;
  void setFindBarHandlers(FindBarHandlers handlers) override;
  void showFindBar() override;
  void hideFindBar() override;
  void setFindBarStatus(const std::string& text) override;

 protected:
  WindowBase(GtkWindow* window, bool transparentBars);

  void report(FrameEvent event);
  // Whether a close the user asked for goes on: the handler may keep the window.
  bool closeAllowed() const;
  // The window is being destroyed: told as closing once, then no longer observed.
  void windowDestroyed();
  void applyMaximized(bool maximized);
  // The progress bar at the end of the title bar, hidden until there is progress to show.
  void addProgressBar(GtkHeaderBar* bar);

  glib::GRefPtr<GtkWindow> window_;
  WindowStyle style_;
  GtkWidget* progress_ = nullptr;  // the header bar's, which owns it; none without a title bar
  FrameObserver frameObserver_;
  std::function<bool()> closeRequest_;
  bool closingReported_ = false;
  bool destroyed_ = false;
  // The skin's window content holds both.
  FindBar findBar_;
  GtkWidget* page_ = nullptr;  // the web view
};

}  // namespace quendrix::platform::gtk
