#include "platform/gtk/launch_workspace.h"

#include <gtk/gtk.h>

#include "platform/glib/glib_ptr.h"
#include "platform/gtk/web_process_setup.h"

namespace quendrix::platform::gtk {

void LaunchWorkspace::openURL(const std::string& url) {
  glib::GRefPtr<GAppLaunchContext> context;
  if (GdkDisplay* display = gdk_display_get_default()) {
    context = glib::adoptGRef(G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display)));
  } else {
    context = glib::adoptGRef(g_app_launch_context_new());
  }
  // The handler starts with the user's environment, not with what the shell set for itself.
  giveUserEnvironment(context.get());
  // Whether some application took the URL is not looked at.
  g_app_info_launch_default_for_uri_async(
      url.c_str(), context.get(), nullptr,
      +[](GObject*, GAsyncResult* result, gpointer) noexcept {
        glib::GErrorSlot error;
        g_app_info_launch_default_for_uri_finish(result, error.out());
      },
      nullptr);
}

}  // namespace quendrix::platform::gtk
