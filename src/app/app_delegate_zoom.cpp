/*
 * Answers the menu's program actions and keeps the page's zoom as a whole percentage. Menu and
 * wheel both end in setZoom, which applies a changed value to the web view and then saves it,
 * while restoreZoom brings the saved value back.
 */
#include "app/app_delegate.h"
#include "app/print_file_name.h"

namespace quendrix::app {

void AppDelegate::performProgramAction(platform::MenuAction action) {
  using platform::MenuAction;
  switch (action) {
    case MenuAction::zoomIn:
      setZoom(zoomedIn(zoom));
      return;
    case MenuAction::zoomOut:
      setZoom(zoomedOut(zoom));
      return;
    case MenuAction::actualSize:
      setZoom(actualSize);
      return;
    case MenuAction::print:
      if (webView) {
        webView->print(printFileName(webView->title()));
      }
      return;
    default:
      reload();
      return;
  }
}

void AppDelegate::restoreZoom() {
  if (services.zoomStore) {
    zoom = usableZoom(services.zoomStore->load()).value_or(actualSize);
  }
  // Applied directly: setZoom would find the percentage equal to zoom already and return.
  if (webView && zoom != actualSize) {
    webView->setZoom(zoom / 100.0);
  }
}

void AppDelegate::setZoom(int percent) {
  if (!webView || percent == zoom) {
    return;
  }
  zoom = percent;
  webView->setZoom(zoom / 100.0);
  if (services.zoomStore) {
    services.zoomStore->save(zoom);
  }
}

bool AppDelegate::wheelWithPrimaryModifier(double deltaY) {
  if (!webView) {
    return false;
  }
  int steps = wheelZoom.turn(deltaY);
  int percent = zoom;
  // The steps are gathered into one percentage first, so two steps in call zoomedIn twice but
  // setZoom once.
  for (; steps > 0; --steps) {
    percent = zoomedIn(percent);
  }
  for (; steps < 0; ++steps) {
    percent = zoomedOut(percent);
  }
  setZoom(percent);
  return true;
}

}  // namespace quendrix::app
