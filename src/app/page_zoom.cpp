/*
 * Holds the zoom percentage and hands it to the web view as a factor, 125 becoming 1.25. Menu
 * steps and wheel turns both end in set(), which applies and saves; restore() has to run once the
 * web view exists, or the stored zoom isn't applied.
 */
#include "app/page_zoom.h"

#include <utility>

namespace quendrix::app {

PageZoom::PageZoom(std::shared_ptr<const AppServices> services,
                   std::shared_ptr<const Surface> surface)
    : services_(std::move(services)), surface_(std::move(surface)) {}

void PageZoom::restore() {
  if (services_->zoomStore) {
    zoom_ = usableZoom(services_->zoomStore->load()).value_or(app::actualSize);
  }
  if (surface_->webView && zoom_ != app::actualSize) {
    surface_->webView->setZoom(zoom_ / 100.0);
  }
}

void PageZoom::set(int percent) {
  // Zooming in at the largest step yields the same percentage, so nothing is applied or saved
  // again.
  if (!surface_->webView || percent == zoom_) {
    return;
  }
  zoom_ = percent;
  surface_->webView->setZoom(zoom_ / 100.0);
  if (services_->zoomStore) {
    services_->zoomStore->save(zoom_);
  }
}

bool PageZoom::wheel(double deltaY) {
  if (!surface_->webView) {
    return false;
  }
  int steps = wheelZoom_.turn(deltaY);
  // Walks a local copy so that several notches cause one set(): two up from 100 pass 110 and end
  // at 125.
  int percent = zoom_;
  for (; steps > 0; --steps) {
    percent = zoomedIn(percent);
  }
  for (; steps < 0; ++steps) {
    percent = zoomedOut(percent);
  }
  set(percent);
  return true;
}

}  // namespace quendrix::app
