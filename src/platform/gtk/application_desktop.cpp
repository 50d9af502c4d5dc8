#include "platform/gtk/application_desktop.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include "platform/application.h"
#include "platform/gio/desktop_notifier.h"
#include "platform/gio/key_file_frame_store.h"
#include "platform/gio/key_file_zoom_store.h"
#include "platform/gio/launch_workspace.h"
#include "platform/gio/main_context_queue.h"
#include "platform/gio/open_links.h"
#include "platform/gio/portal_appearance.h"
#include "platform/gio/soup_http_session.h"
#include "platform/glib/glib_ptr.h"
#include "platform/glib/signal_closure.h"
#include "platform/gtk/app_icon.h"
#include "runtime/user_folders.h"

namespace quendrix::platform::gtk {

namespace {

// A render node is what GPU rendering needs; without one, GL is software.
bool hasRenderNode() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("renderD") && ::access(entry.path().c_str(), R_OK | W_OK) == 0) {
      return true;
    }
  }
  return false;
}

// A launch starts on the display, with the user's environment, not with what the shell set for
// itself.
glib::GRefPtr<GAppLaunchContext> launchContext() {
  glib::GRefPtr<GAppLaunchContext> context;
  if (GdkDisplay* display = gdk_display_get_default()) {
    context = glib::adoptGRef(G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display)));
  } else {
    context = glib::adoptGRef(g_app_launch_context_new());
  }
  webkitgtk::giveUserEnvironment(context.get());
  return context;
}

}  // namespace

bool ApplicationDesktop::gpuRenderNode() const {
  return hasRenderNode();
}

bool ApplicationDesktop::displayConfigured() {
  // GDK's Wayland backend also tries wayland-0 in the runtime folder when nothing is named.
  const auto named = [](const char* variable) {
    const char* value = g_getenv(variable);
    return value && *value;
  };
  std::error_code error;
  return named("DISPLAY") || named("WAYLAND_DISPLAY") ||
         std::filesystem::exists(runtime::userFolders().runtime / "wayland-0", error);
}

Registration ApplicationDesktop::registerInstance(bool launcher) {
  GApplication* application = gApplication();
  if (launcher) {
    // Without a bus GApplication would start up as an instance of its own, which sets up the
    // toolkit: a launcher has nobody to hand to there.
    if (!glib::adoptGRef(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr))) {
      return Registration::failed;
    }
    g_application_set_flags(
        application, GApplicationFlags(G_APPLICATION_HANDLES_OPEN | G_APPLICATION_IS_LAUNCHER));
  }
  glib::GErrorSlot error;
  if (!g_application_register(application, nullptr, error.out())) {
    return Registration::failed;
  }
  return g_application_get_is_remote(application) ? Registration::remote : Registration::primary;
}

bool ApplicationDesktop::hasSessionBus() {
  return g_application_get_dbus_connection(gApplication()) != nullptr;
}

bool ApplicationDesktop::instanceRunning() {
  GDBusConnection* connection = g_application_get_dbus_connection(gApplication());
  if (!connection) {
    return false;
  }
  glib::GUniquePtr<GVariant> reply(g_dbus_connection_call_sync(
      connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "NameHasOwner", g_variant_new("(s)", applicationId), G_VARIANT_TYPE("(b)"),
      G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr));
  gboolean owned = FALSE;
  if (reply) {
    g_variant_get(reply.get(), "(b)", &owned);
  }
  return owned;
}

void ApplicationDesktop::forgetSessionBus() {
  g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

void ApplicationDesktop::forward(const std::vector<std::string>& links) {
  GApplication* application = gApplication();
  if (links.empty()) {
    g_application_activate(application);
  } else {
    gio::openLinks(application, links);
  }
  // The calls are queued on the connection: send them before this process exits.
  if (GDBusConnection* connection = g_application_get_dbus_connection(application)) {
    g_dbus_connection_flush_sync(connection, nullptr, nullptr);
  }
  // Only the run leaves the bus properly. Told to stop before it does anything, it sends no
  // activation of its own.
  glib::connectSignal(
      application, "handle-local-options",
      +[](GApplication*, GVariantDict*, gpointer) noexcept -> gint { return 0; });
  g_application_run(application, 0, nullptr);
}

std::optional<WebSandbox> ApplicationDesktop::webSandbox() {
  // The programs WebKitGTK was built to start its sandbox with (Debian's build).
  WebSandbox sandbox;
  sandbox.launcher = {"/usr/bin/bwrap", "bubblewrap"};
  // The relay starts with the first web process whenever there is a session bus.
  if (g_getenv("DBUS_SESSION_BUS_ADDRESS")) {
    sandbox.busRelay = SandboxProgram{"/usr/bin/xdg-dbus-proxy", "xdg-dbus-proxy"};
  }
  return sandbox;
}

DesktopServices ApplicationDesktop::sharedServices(const StoragePlaces& places,
                                                   const std::shared_ptr<ShellLog>& log) const {
  DesktopServices services;
  services.mainQueue = std::make_shared<gio::MainContextQueue>();
  services.workspace = std::make_shared<gio::LaunchWorkspace>(launchContext);
  services.http = std::make_shared<gio::SoupHttpSession>();
  services.systemAppearance = std::make_shared<gio::PortalAppearance>();
  services.frameStore = std::make_shared<gio::KeyFileFrameStore>(places.frames, log);
  services.zoomStore = std::make_shared<gio::KeyFileZoomStore>(places.zoom, log);
  services.notifier = std::make_shared<gio::DesktopNotifier>(gApplication());
  services.gpuRenderNode = gpuRenderNode();
  if (const gchar* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) {
    services.downloadsFolder = std::filesystem::path(downloads);
  }
  return services;
}

int ApplicationDesktop::runApplication(const std::optional<std::filesystem::path>& resources,
                                       const std::function<int()>& run) {
  addBundledIcons(resources);
  // Named only where it is installed: a missing icon shows as broken in the about dialog.
  if (appIconInstalled()) {
    gtk_window_set_default_icon_name(applicationId);
  }
  // Dialogs carry their title in a header bar, like the window: a panel's message shows
  // whatever the window manager draws.
  g_object_set(gtk_settings_get_default(), "gtk-dialogs-use-header", TRUE, nullptr);
  const int status = run();
  // The windows are gone: the display hears it now, not only when the process ends, which may
  // wait for the engine.
  if (GdkDisplay* display = gdk_display_get_default()) {
    gdk_display_flush(display);
  }
  return status;
}

}  // namespace quendrix::platform::gtk
