#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace quendrix::desktop_test {

// Runs the main context until the condition holds or the time is up; returns the condition.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    g_main_context_iteration(nullptr, FALSE);
    if (!g_main_context_pending(nullptr)) {
      g_usleep(2000);
    }
  }
  return true;
}

#if GTK_MAJOR_VERSION < 4
// One pixel of what the widget draws, rendered apart from the screen, so that other windows
// over it do not matter. Coordinates are the widget's own.
inline std::vector<int> drawnPixel(GtkWidget* widget, int x, int y) {
  const int width = gtk_widget_get_allocated_width(widget);
  const int height = gtk_widget_get_allocated_height(widget);
  if (x < 0 || y < 0 || x >= width || y >= height) {
    return {};
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  gtk_widget_draw(widget, cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const unsigned char* row =
      cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  const auto* pixel = reinterpret_cast<const uint32_t*>(row) + x;
  const std::vector<int> color{static_cast<int>((*pixel >> 16) & 0xff),
                               static_cast<int>((*pixel >> 8) & 0xff),
                               static_cast<int>(*pixel & 0xff)};
  cairo_surface_destroy(surface);
  return color;
}
#endif  // the GTK 3 skin's adapter tests draw widgets themselves

inline void spinFor(std::chrono::milliseconds duration) {
  waitUntil([] { return false; }, duration);
}

}  // namespace quendrix::desktop_test
