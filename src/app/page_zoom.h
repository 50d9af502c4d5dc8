#pragma once

#include <memory>

#include "app/app_services.h"
#include "app/surface.h"
#include "app/zoom.h"

namespace quendrix::app {

// The page's zoom: one of the steps, kept between runs, changed by the menu and by the wheel
// with the primary modifier. Main thread only.
class PageZoom {
 public:
  PageZoom(std::shared_ptr<const AppServices> services, std::shared_ptr<const Surface> surface);

  // The zoom stored by an earlier run, or the actual size; applied to the web view.
  void restore();
  void zoomIn() { set(zoomedIn(zoom_)); }
  void zoomOut() { set(zoomedOut(zoom_)); }
  void actualSize() { set(app::actualSize); }
  // Whether the wheel zoomed: only a page to zoom takes it.
  bool wheel(double deltaY);

 private:
  void set(int percent);

  const std::shared_ptr<const AppServices> services_;
  const std::shared_ptr<const Surface> surface_;
  int zoom_ = app::actualSize;  // percent, one of the zoom steps
  WheelZoom wheelZoom_;
};

}  // namespace quendrix::app
