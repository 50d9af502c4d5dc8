/*
 * Resolves a theme value to an appearance and passes the matching colours to the web view and the
 * window. apply() works at once; request() stores the value and posts one delayed applyPending(),
 * with pendingTheme_ doubling as the sign that a callback is on its way. A direct apply() leaves a
 * pending request in place, which still takes effect later.
 */
#include "app/window_appearance.h"

#include <chrono>
#include <utility>

#include "app/theme.h"
#include "app/while_alive.h"

namespace quendrix::app {

namespace {

// Theme messages are applied at most this often: once a frame.
constexpr std::chrono::milliseconds themeFrame{16};

}  // namespace

WindowAppearance::WindowAppearance(std::shared_ptr<const AppServices> services,
                                   std::shared_ptr<const Surface> surface)
    : services_(std::move(services)), surface_(std::move(surface)) {}

void WindowAppearance::apply(std::string_view value) {
  const platform::Appearance appearance = resolveTheme(value, services_->systemAppearance.get());
  if (surface_->webView && opaqueWebView_) {
    surface_->webView->setBackgroundColor(backgroundColor(appearance));
  }
  if (!surface_->window) {
    return;
  }
  // Appearance first, then the colour behind the page; both on every call.
  surface_->window->setAppearance(appearance,
                                  shownTheme(surface_->window->desktopTheme(), appearance));
  surface_->window->setBackgroundColor(backgroundColor(appearance));
}

void WindowAppearance::request(std::string_view value) {
  // Read before the assignment below, which would make it true every time. Three requests within
  // 16 ms post one callback, and it applies the third.
  const bool scheduled = pendingTheme_.has_value();
  pendingTheme_ = std::string(value);
  if (scheduled) {
    return;
  }
  // Needs an owner holding this object in a shared_ptr; otherwise weak_from_this() is empty and
  // the callback does nothing.
  services_->mainQueue->postAfter(themeFrame,
                                  whileAlive(weak_from_this(), &WindowAppearance::applyPending));
}

void WindowAppearance::applyPending() {
  if (pendingTheme_) {
    // Emptied before apply() runs, so a request made meanwhile posts a new callback. The exchanged
    // string lives until the statement ends, which keeps apply()'s view valid.
    apply(*std::exchange(pendingTheme_, std::nullopt));
  }
}

}  // namespace quendrix::app
