#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/glib/glib_ptr.h"
#include "platform/gtk/window_base.h"
#include "platform/window.h"

namespace quendrix::platform::gtk3 {

// A GtkApplicationWindow with a header bar that carries the window controls and no title.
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
  // The minimum frame size, for the window as seen: the shadow around it is added.
  void setMinimumSize();

  // The window's child: the find bar above the page.
  glib::GRefPtr<GtkWidget> content_;
  int minimumWidth_ = 0;
  int minimumHeight_ = 0;
  std::optional<std::pair<int, int>> minimumShadow_;  // the shadow the minimum was set with
};

}  // namespace quendrix::platform::gtk3
