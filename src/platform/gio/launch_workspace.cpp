/*
 * Starts the default application for a URL without waiting for it and ignores the outcome.
 */
#include "platform/gio/launch_workspace.h"

#include <utility>

namespace quendrix::platform::gio {

// Must hold a callable, since openURL calls it untested, once for each launch.
LaunchWorkspace::LaunchWorkspace(LaunchContext launchContext)
    : launchContext_(std::move(launchContext)) {}

void LaunchWorkspace::openURL(const std::string& url) {
  glib::GRefPtr<GAppLaunchContext> context = launchContext_();
  // Whether some application took the URL is not looked at.
  g_app_info_launch_default_for_uri_async(
      url.c_str(), context.get(), nullptr,
      +[](GObject*, GAsyncResult* result, gpointer) noexcept {
        glib::GErrorSlot error;
        g_app_info_launch_default_for_uri_finish(result, error.out());
      },
      nullptr);
}

}  // namespace quendrix::platform::gio
