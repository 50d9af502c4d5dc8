#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// A window's frame as it is kept between runs: its size while neither maximised nor full screen
// (the content below the title bar), the position of the title bar's top left corner on the
// screen, and whether it is maximised.
struct WindowFrame {
  int width = 0;
  int height = 0;
  std::optional<int> x;
  std::optional<int> y;
  bool maximized = false;
  bool operator==(const WindowFrame&) const = default;
};

// A rectangle on the screen, in the coordinates window positions use.
struct ScreenArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const ScreenArea&) const = default;
};

// One monitor: all of it, and the part of it that windows may take (without panels and docks).
struct Monitor {
  ScreenArea geometry;
  ScreenArea workArea;
  bool operator==(const Monitor&) const = default;
};

// What a shown window tells of itself at one moment.
struct FrameReading {
  // The size as shown now (the maximised size while maximised), the position where the
  // windowing system tells it, and whether it is maximised.
  WindowFrame frame;
  bool fullScreen = false;
  // The whole window as the user sees it: title bar and borders included, shadow excluded.
  // Its x and y are meaningful only where positions are known.
  ScreenArea visible;
};

enum class FrameEvent {
  changed,  // moved, resized, maximised, made full screen or back
  closing,  // about to go away; the window can still be read
};

// A small indicator of work in progress on the window: its text and how far it is, 0 to 1.
struct ProgressIndicator {
  std::string text;
  double fraction = 0;
  bool operator==(const ProgressIndicator&) const = default;
};

// What the user does in the window's find bar.
struct FindBarHandlers {
  std::function<void(const std::string&)> changed;  // the text to find, at each change
  std::function<void()> next;                       // Enter
  std::function<void()> previous;                   // Shift+Enter
  std::function<void()> close;                      // Escape
};

class Window {
 public:
  using FrameObserver = std::function<void(FrameEvent)>;

  virtual ~Window() = default;
  // The theme the desktop names; empty when it names none.
  virtual std::string desktopTheme() const = 0;
  // Dark or light, in `theme` (empty: whatever the toolkit has).
  virtual void setAppearance(Appearance appearance, std::string_view theme) = 0;
  virtual void setBackgroundColor(const Color& color) = 0;
  virtual void setContentView(WebView& view) = 0;
  virtual void center() = 0;
  virtual void makeKeyAndOrderFront() = 0;
  virtual void miniaturize() = 0;
  // Asks the windowing system to show the window over the whole screen, or as before; a frame
  // change reports when it has.
  virtual void setFullScreen(bool fullScreen) = 0;
  // As if the user closed it.
  virtual void performClose() = 0;
  // Asked whenever the window is to close at the user's request (its close button, or
  // performClose): true lets it close now, false keeps it open. Without one it closes.
  virtual void setCloseRequestHandler(std::function<bool()> handler) = 0;

  // Nothing while the window is not shown. The position only where positionsKnown().
  virtual std::optional<FrameReading> currentFrame() const = 0;
  // Whether the windowing system tells and takes window positions.
  virtual bool positionsKnown() const = 0;
  // Every monitor: first the one the window is on or, before it is shown, the one it opens on
  // when it is centred or placed by the windowing system.
  virtual std::vector<Monitor> monitors() const = 0;
  // Takes the size, the position when it has one and the maximised state; before the window
  // is shown as well.
  virtual void applyFrame(const WindowFrame& frame) = 0;
  // Called on the main thread with every change of the frame and once when the window closes.
  virtual void setFrameObserver(FrameObserver observer) = 0;
  // Shows the indicator in the window's title bar, or takes it away.
  virtual void showProgress(const std::optional<ProgressIndicator>& indicator) = 0;

  // The find bar above the page: shown with the input focus in its entry (its text selected),
  // hidden with the focus given back to the page; the text beside the entry (the count).
  virtual void setFindBarHandlers(FindBarHandlers handlers) = 0;
  virtual void showFindBar() = 0;
  virtual void hideFindBar() = 0;
  virtual void setFindBarStatus(const std::string& text) = 0;
};

}  // namespace quendrix::platform
