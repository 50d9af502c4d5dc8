/*
 * Turns what an X display shows into pixels and window records that tests can measure. Image's
 * area methods share one pattern: clip the area to the image, then visit what is left row by row
 * through at(). Screen holds one Xlib connection, from which capture() copies the root window into
 * an Image and windows() describes the root's children with the help of the private property
 * readers. A display that did not open gives zero sizes, an empty image and no windows instead of
 * an error.
 */
#include "tests/e2e/app/screen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <tuple>

#include "tests/support/child_process.h"
#include "tests/support/current_environment.h"

namespace quendrix::e2e {

namespace fs = std::filesystem;
using testing::currentEnvironment;
using testing::runTool;
using testing::ToolRun;

int distance(Rgb a, Rgb b) {
  return std::max(
      {std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

std::string describe(Rgb colour) {
  return "rgb(" + std::to_string(colour.red) + "," + std::to_string(colour.green) + "," +
         std::to_string(colour.blue) + ")";
}

namespace {

// Undoes the sRGB transfer curve, which is a straight line near black and a power curve above it;
// 0 stays 0 and 255 becomes 1.
double linear(int channel) {
  const double value = channel / 255.0;
  return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

}  // namespace

double luminance(Rgb colour) {
  // The weights add up to 1, so white comes out as 1.
  return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) + 0.0722 * linear(colour.blue);
}

// The order of the two colours does not matter. White against black gives 1.05 / 0.05 = 21, and a
// colour against itself gives 1.
double contrastRatio(Rgb a, Rgb b) {
  const double first = luminance(a);
  const double second = luminance(b);
  return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// Written as size and then offset: 800 by 600 at (30, 20) reads 800x600+30+20.
std::string describe(const Rect& rect) {
  return std::to_string(rect.width) + "x" + std::to_string(rect.height) + "+" +
         std::to_string(rect.x) + "+" + std::to_string(rect.y);
}

// The vector must hold width * height * 3 bytes, since at() checks coordinates against the size
// and not against the vector.
Image::Image(int width, int height, std::vector<std::uint8_t> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {}

Rgb Image::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    // No stored pixel can equal this, as channels read from bytes run from 0 to 255.
    return {-1, -1, -1};
  }
  // Rows follow each other without padding. In an image 100 wide, (2, 1) starts at (1 * 100 + 2) *
  // 3 = 306. The cast makes the product wide before it can overflow an int.
  const std::size_t index = (static_cast<std::size_t>(y) * width_ + x) * 3;
  return {pixels_[index], pixels_[index + 1], pixels_[index + 2]};
}

namespace {

// Cuts both edges before taking the size: x = -10 with width 50 becomes x = 0 with width 40. An
// area wholly outside gets a size of 0, so the callers' loops do not run.
Rect clip(const Rect& area, int width, int height) {
  const int left = std::max(area.x, 0);
  const int top = std::max(area.y, 0);
  const int right = std::min(area.right(), width);
  const int bottom = std::min(area.bottom(), height);
  return {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

}  // namespace

// On a tie the smallest colour by red, then green, then blue wins, because the map is sorted that
// way and max_element keeps the first of equals.
Rgb Image::commonest(const Rect& area) const {
  const Rect inside = clip(area, width_, height_);
  std::map<std::tuple<int, int, int>, long> seen;
  for (int y = inside.y; y < inside.bottom(); ++y) {
    for (int x = inside.x; x < inside.right(); ++x) {
      const Rgb pixel = at(x, y);
      ++seen[{pixel.red, pixel.green, pixel.blue}];
    }
  }
  if (seen.empty()) {
    return {-1, -1, -1};
  }
  const auto most = std::max_element(
      seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  const auto [red, green, blue] = most->first;
  return {red, green, blue};
}

Rgb Image::farthest(const Rect& area, Rgb ground) const {
  const Rect inside = clip(area, width_, height_);
  Rgb found = ground;
  // 1 is the ratio of a colour with itself, so an empty or uniform area of the ground's colour
  // gives back the ground. The strict comparison below keeps the first of equally distant pixels.
  double best = 1.0;
  for (int y = inside.y; y < inside.bottom(); ++y) {
    for (int x = inside.x; x < inside.right(); ++x) {
      const Rgb pixel = at(x, y);
      if (const double ratio = contrastRatio(pixel, ground); ratio > best) {
        best = ratio;
        found = pixel;
      }
    }
  }
  return found;
}

Rect Image::bounds(const Rect& area, const std::function<bool(Rgb)>& test) const {
  const Rect inside = clip(area, width_, height_);
  // The edges start inside out, so the first match sets all four and no match leaves them crossed,
  // which the check at the end turns into an empty rectangle. Right and bottom are exclusive: a
  // lone match at (5, 7) gives right 6, bottom 8 and a size of 1 by 1.
  int left = inside.right();
  int top = inside.bottom();
  int right = inside.x;
  int bottom = inside.y;
  for (int y = inside.y; y < inside.bottom(); ++y) {
    for (int x = inside.x; x < inside.right(); ++x) {
      if (test(at(x, y))) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + 1);
        bottom = std::max(bottom, y + 1);
      }
    }
  }
  if (right <= left || bottom <= top) {
    return {};
  }
  return {left, top, right - left, bottom - top};
}

// Images of different sizes never count as the same, whatever the area. An area wholly outside two
// images of equal size compares no pixel and gives true.
bool Image::same(const Image& other, const Rect& area) const {
  if (other.width_ != width_ || other.height_ != height_) {
    return false;
  }
  const Rect inside = clip(area, width_, height_);
  for (int y = inside.y; y < inside.bottom(); ++y) {
    for (int x = inside.x; x < inside.right(); ++x) {
      if (at(x, y) != other.at(x, y)) {
        return false;
      }
    }
  }
  return true;
}

long Image::count(const Rect& area, const std::function<bool(Rgb)>& test) const {
  const Rect inside = clip(area, width_, height_);
  long found = 0;
  for (int y = inside.y; y < inside.bottom(); ++y) {
    for (int x = inside.x; x < inside.right(); ++x) {
      found += test(at(x, y)) ? 1 : 0;
    }
  }
  return found;
}

// True means that a picture was written, as PNG or as the PPM beside it; false means that the PPM
// could not be written.
bool Image::save(const fs::path& png) const {
  std::error_code error;
  // The error is not looked at here: without the folder the stream below fails to open, and that
  // is reported.
  fs::create_directories(png.parent_path(), error);
  fs::path ppm = png;
  ppm.replace_extension(".ppm");
  {
    // The inner scope closes the stream, so that its buffer is on disk before convert reads the
    // file.
    std::ofstream out(ppm, std::ios::binary);
    out << "P6\n" << width_ << " " << height_ << "\n255\n";
    out.write(reinterpret_cast<const char*>(pixels_.data()),
              static_cast<std::streamsize>(pixels_.size()));
    if (!out) {
      return false;
    }
  }
  const ToolRun converted = runTool("convert", {ppm.string(), png.string()}, currentEnvironment());
  if (converted.exitStatus != 0) {
    return true;  // the PPM stays
  }
  fs::remove(ppm, error);
  return true;
}

namespace {

// A window may go away between two requests; the default handler would end the process.
int ignoreErrors(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

Screen::Screen(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
  // Xlib keeps one error handler for the whole process, so this covers other connections too. A
  // failed request then shows only in what its own call returns.
  XSetErrorHandler(ignoreErrors);
}

Screen::~Screen() {
  if (display_) {
    XCloseDisplay(display_);
  }
}

int Screen::width() const {
  return display_ ? DisplayWidth(display_, DefaultScreen(display_)) : 0;
}

int Screen::height() const {
  return display_ ? DisplayHeight(display_, DefaultScreen(display_)) : 0;
}

Image Screen::capture() {
  if (!display_) {
    return {};
  }
  const int w = width();
  const int h = height();
  // XDestroyImage is a macro, so it needs this wrapper to serve as a deleter; it frees the pixel
  // data along with the structure.
  const auto destroy = [](XImage* image) { XDestroyImage(image); };
  std::unique_ptr<XImage, decltype(destroy)> image(
      XGetImage(display_, DefaultRootWindow(display_), 0, 0, w, h, AllPlanes, ZPixmap), destroy);
  if (!image) {
    return {};
  }
  // Counts the zero bits below a channel's mask, the distance to shift it down: 0xff0000 gives 16.
  // The test for zero keeps an empty mask from looping forever.
  const auto shift = [](unsigned long mask) {
    int bits = 0;
    while (mask && !(mask & 1)) {
      mask >>= 1;
      ++bits;
    }
    return bits;
  };
  const int red = shift(image->red_mask);
  const int green = shift(image->green_mask);
  const int blue = shift(image->blue_mask);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 3);
  std::size_t index = 0;
  // The usual layout of a 24-bit screen, four bytes a pixel, read directly: a capture is taken
  // every few tenths of a second while a test waits.
  if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst && red == 16 && green == 8 &&
      blue == 0) {
    for (int y = 0; y < h; ++y) {
      // Rows may be padded, so each one is found by bytes_per_line and not by width * 4.
      const auto* row = reinterpret_cast<const std::uint8_t*>(image->data) +
                        std::size_t(y) * image->bytes_per_line;
      for (int x = 0; x < w; ++x) {
        // With the low byte first and red at bit 16, memory holds blue, green, red and an unused
        // byte, so the channels are read backwards.
        pixels[index++] = row[x * 4 + 2];
        pixels[index++] = row[x * 4 + 1];
        pixels[index++] = row[x * 4];
      }
    }
    return Image(w, h, std::move(pixels));
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // XGetPixel sorts out byte order and pixel size for the layouts the fast path does not take,
      // at the price of a call for each pixel.
      const unsigned long pixel = XGetPixel(image.get(), x, y);
      pixels[index++] = static_cast<std::uint8_t>((pixel & image->red_mask) >> red);
      pixels[index++] = static_cast<std::uint8_t>((pixel & image->green_mask) >> green);
      pixels[index++] = static_cast<std::uint8_t>((pixel & image->blue_mask) >> blue);
    }
  }
  return Image(w, h, std::move(pixels));
}

// Needs an open display, which windows() checks before it calls this or the other two readers. An
// absent property and one of another type both give an empty string.
std::string Screen::property(unsigned long window, const char* name, const char* type) {
  Atom actualType = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  const Atom wantedType = XInternAtom(display_, type, False);
  // The length counts 32-bit units, so up to 16384 bytes are read and a longer text is cut.
  if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 4096, False,
                         wantedType, &actualType, &format, &items, &remaining, &data) != Success ||
      !data) {
    return {};
  }
  std::string text;
  // Success alone proves no match: a property of another type also succeeds and reports its own
  // type.
  if (actualType == wantedType && format == 8) {
    text.assign(reinterpret_cast<const char*>(data), items);
  }
  XFree(data);
  return text;
}

// Nothing here means that the window carries no readable type, and windows() leaves such a window
// out. Only the first atom is asked for, so later alternatives in the list are ignored;
// _NET_WM_WINDOW_TYPE_DIALOG becomes "dialog".
std::optional<std::string> Screen::windowType(unsigned long window) {
  Atom actualType = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False), 0,
                         1, False, XA_ATOM, &actualType, &format, &items, &remaining,
                         &data) != Success ||
      !data) {
    return std::nullopt;
  }
  std::optional<std::string> type;
  if (items > 0 && format == 32) {
    // Format 32 data arrives as an array of longs, the size of an Atom, so the cast reads one
    // whole item.
    char* name = XGetAtomName(display_, *reinterpret_cast<Atom*>(data));
    if (name) {
      std::string text = name;
      XFree(name);
      const std::string prefix = "_NET_WM_WINDOW_TYPE_";
      if (text.starts_with(prefix)) {
        text = text.substr(prefix.size());
      }
      // The character goes in as unsigned because tolower is undefined for negative values other
      // than EOF.
      std::transform(text.begin(), text.end(), text.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      type = text;
    }
  }
  XFree(data);
  return type;
}

std::optional<long> Screen::cardinal(unsigned long window, const char* name) {
  Atom actualType = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 1, False,
                         XA_CARDINAL, &actualType, &format, &items, &remaining, &data) != Success ||
      !data) {
    return std::nullopt;
  }
  std::optional<long> value;
  // Xlib hands 32-bit items over as longs.
  if (actualType == XA_CARDINAL && format == 32 && items > 0) {
    value = *reinterpret_cast<long*>(data);
  }
  XFree(data);
  return value;
}

std::vector<TopWindow> Screen::windows() {
  std::vector<TopWindow> found;
  if (!display_) {
    return found;
  }
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
    return found;
  }
  for (unsigned int index = 0; index < count; ++index) {
    XWindowAttributes attributes;
    // A window can vanish after the tree was read; the call then fails and the window is skipped,
    // as is one that is not viewable.
    if (!XGetWindowAttributes(display_, children[index], &attributes) ||
        attributes.map_state != IsViewable) {
      continue;
    }
    const auto type = windowType(children[index]);
    if (!type) {
      continue;
    }
    TopWindow window;
    window.id = children[index];
    // Positions are relative to the parent, which is the root for these windows, so they are
    // screen positions.
    window.frame = {attributes.x, attributes.y, attributes.width, attributes.height};
    window.type = *type;
    window.name = property(children[index], "_NET_WM_NAME", "UTF8_STRING");
    // Falls back to the older property for windows that set no UTF-8 name.
    if (window.name.empty()) {
      window.name = property(children[index], "WM_NAME", "STRING");
    }
    window.pid = cardinal(children[index], "_NET_WM_PID").value_or(0);
    found.push_back(window);
  }
  // The list belongs to the caller of XQueryTree and is freed only after the loop has read its
  // last id.
  if (children) {
    XFree(children);
  }
  return found;
}

// Walks all windows afresh, so the frame and name are current, and a window without a type is not
// found even while it is mapped.
std::optional<TopWindow> Screen::window(unsigned long id) {
  for (const TopWindow& window : windows()) {
    if (window.id == id) {
      return window;
    }
  }
  return std::nullopt;
}

}  // namespace quendrix::e2e
