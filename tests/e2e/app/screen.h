#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace quendrix::e2e {

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
  bool operator==(const Rgb&) const = default;
};

// The largest difference of one channel.
int distance(Rgb a, Rgb b);
std::string describe(Rgb colour);

// Relative luminance of an sRGB colour, 0 (black) to 1 (white), and the contrast ratio of two
// colours as the accessibility guidelines measure it: (lighter + 0.05) / (darker + 0.05).
double luminance(Rgb colour);
double contrastRatio(Rgb a, Rgb b);

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
  int right() const { return x + width; }
  int bottom() const { return y + height; }
  bool empty() const { return width <= 0 || height <= 0; }
};

std::string describe(const Rect& rect);

// What the screen showed at one moment, as 8-bit RGB.
class Image {
 public:
  Image() = default;
  Image(int width, int height, std::vector<std::uint8_t> pixels);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return pixels_.empty(); }
  Rgb at(int x, int y) const;

  // The smallest rectangle inside `area` holding every pixel for which `test` holds.
  Rect bounds(const Rect& area, const std::function<bool(Rgb)>& test) const;
  // Whether both show the same inside `area`.
  bool same(const Image& other, const Rect& area) const;
  // How many pixels inside `area` pass `test`.
  long count(const Rect& area, const std::function<bool(Rgb)>& test) const;
  // The colour most pixels inside `area` have: the ground text is drawn on.
  Rgb commonest(const Rect& area) const;
  // The pixel inside `area` that stands out most from `ground`: the core of the text on it.
  Rgb farthest(const Rect& area, Rgb ground) const;

  // Writes a PNG (through ImageMagick's convert), or a PPM where convert is missing.
  bool save(const std::filesystem::path& png) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

// A mapped top-level window that carries a window type (the toolkit's one-pixel helper
// windows carry none).
struct TopWindow {
  unsigned long id = 0;
  Rect frame;        // on the root window, as the X server has it
  std::string name;  // _NET_WM_NAME or WM_NAME
  std::string type;  // "normal", "dialog", ...
  long pid = 0;      // _NET_WM_PID: the process that made it, 0 when it does not say
};

// One connection to an X display, used from one thread.
class Screen {
 public:
  explicit Screen(const std::string& display);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  bool connected() const { return display_ != nullptr; }
  int width() const;
  int height() const;

  Image capture();
  std::vector<TopWindow> windows();
  // The window with this id, while it is mapped.
  std::optional<TopWindow> window(unsigned long id);

 private:
  std::string property(unsigned long window, const char* name, const char* type);
  std::optional<std::string> windowType(unsigned long window);
  std::optional<long> cardinal(unsigned long window, const char* name);

  ::_XDisplay* display_ = nullptr;
};

}  // namespace quendrix::e2e
