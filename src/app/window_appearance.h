#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_services.h"
#include "app/surface.h"

namespace quendrix::app {

// The appearance of the window and of the web view's own background, light or dark, as a theme
// value asks; the page's requests are applied at most once a frame, the last one that came.
// Main thread only.
class WindowAppearance : public std::enable_shared_from_this<WindowAppearance> {
 public:
  WindowAppearance(std::shared_ptr<const AppServices> services,
                   std::shared_ptr<const Surface> surface);

  // Without the compositor the web view paints its own background, in the theme's colour.
  void setOpaqueWebView(bool opaque) { opaqueWebView_ = opaque; }
  // Applies the theme now, to whatever exists of the window and the web view.
  void apply(std::string_view value);
  // The page's request: applied on the next frame.
  void request(std::string_view value);

 private:
  // The last request, on its frame.
  void applyPending();

  const std::shared_ptr<const AppServices> services_;
  const std::shared_ptr<const Surface> surface_;
  bool opaqueWebView_ = false;
  std::optional<std::string> pendingTheme_;  // applied on the next frame
};

}  // namespace quendrix::app
