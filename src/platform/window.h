#pragma once

#include <string>

#include "platform/appearance.h"

namespace quendrix::platform {

class WebView;

// Style bits of a window, summed into a mask.
enum StyleMask : unsigned {
  titled = 1,
  closable = 2,
  miniaturizable = 4,
  resizable = 8,
};

// Everything a window is created with.
struct WindowDescription {
  double contentWidth = 0;  // before the window is centred
  double contentHeight = 0;
  unsigned styleMask = 0;
  std::string title;
  double minimumFrameWidth = 0;  // the whole frame, title bar included
  double minimumFrameHeight = 0;
  bool titlebarAppearsTransparent = false;
  bool titleHidden = false;
  bool operator==(const WindowDescription&) const = default;
};

class Window {
 public:
  virtual ~Window() = default;
  virtual void setAppearance(Appearance appearance) = 0;
  virtual void setBackgroundColor(const Color& color) = 0;
  virtual void setContentView(WebView& view) = 0;
  virtual void center() = 0;
  // From now on the frame is saved under this name whenever it changes, and a frame saved
  // under it by an earlier run replaces the current one at once.
  virtual void setFrameAutosaveName(const std::string& name) = 0;
  virtual void makeKeyAndOrderFront() = 0;
  virtual void miniaturize() = 0;
  // As if the user closed it.
  virtual void performClose() = 0;
};

}  // namespace quendrix::platform
