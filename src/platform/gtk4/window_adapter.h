#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/glib/glib_ptr.h"
#include "platform/gtk/window_base.h"
#include "platform/window.h"

namespace quendrix::platform::gtk4 {

// A GtkApplicationWindow with a header bar that carries the window controls and no title.
// GTK 4 neither tells nor takes a window's position: the window manager places the window, and
// only its size and its maximised state are read and applied.
class WindowAdapter final : public gtk::WindowBase,
                            public std::enable_shared_from_this<WindowAdapter> {
 public:
  static std::shared_ptr<WindowAdapter> create(GtkApplication* application,
                                               const WindowDescription& description);
  ~WindowAdapter() override;
  WindowAdapter(const WindowAdapter&) = delete;
  WindowAdapter& operator=(const WindowAdapter&) = delete;

  void setContentView(WebView& view) override;
  void center() override;

  std::optional<FrameReading> currentFrame() const override;
  bool positionsKnown() const override;
  std::vector<Monitor> monitors() const override;
  void applyFrame(const WindowFrame& frame) override;

 private:
  WindowAdapter(GtkApplication* application, const WindowDescription& description);
  void watchSignals();
  void watchSurface();
  // Once the menu bar's menus have closed, the focus goes back to the page, as it came.
  void returnFocusFromMenuBar();
  // The height the title bar takes above the content; 0 without one.
  int titleBarHeight() const;
  // What the window adds around its content: the title bar, and the borders the theme gives
  // it (without the shadow, which is not part of its size).
  std::pair<int, int> chrome() const;
  // Sets the toolkit's default size, which is the whole window's, for a content size.
  void setContentSize(int width, int height);

  GtkWidget* titleBar_ = nullptr;  // the window's, which owns it; none without a title bar
  GtkWidget* menuBar_ = nullptr;   // the header bar's, which owns it; none where the desktop
                                   // shows the menus
  // The window's child: the find bar above the page.
  glib::GRefPtr<GtkWidget> content_;
  bool surfaceWatched_ = false;
};

}  // namespace quendrix::platform::gtk4
