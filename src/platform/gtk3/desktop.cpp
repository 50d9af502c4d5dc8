#include "platform/gtk3/desktop.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "platform/gio/desktop_notifier.h"
#include "platform/gio/key_file_frame_store.h"
#include "platform/gio/key_file_zoom_store.h"
#include "platform/gio/launch_workspace.h"
#include "platform/gio/main_context_queue.h"
#include "platform/gio/open_links.h"
#include "platform/gio/portal_appearance.h"
#include "platform/gio/session_signals.h"
#include "platform/gio/soup_http_session.h"
#include "platform/glib/signal_closure.h"
#include "platform/gtk3/file_panels.h"
#include "platform/gtk3/message_dialog.h"
#include "platform/gtk3/question_dialogs.h"
#include "platform/gtk3/window_style.h"
#include "runtime/user_folders.h"

namespace quendrix::platform {

std::unique_ptr<Desktop> makeDesktop() {
  return std::make_unique<gtk3::GtkDesktop>();
}

}  // namespace quendrix::platform

namespace quendrix::platform::gtk3 {

namespace {

// The icon laid out beside the resources, for a start from the build tree or a prefix that
// the icon theme does not search.
void addBundledIcons(const std::optional<std::filesystem::path>& resources) {
  if (!resources) {
    return;
  }
  const std::filesystem::path icons = resources->parent_path() / "icons";
  std::error_code error;
  if (std::filesystem::is_directory(icons, error)) {
    gtk_icon_theme_append_search_path(gtk_icon_theme_get_default(), icons.c_str());
  }
}

// A render node is what GPU rendering needs; without one, GL is software.
bool hasGpuRenderNode() {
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

GtkDesktop::GtkDesktop() {
  // The window's class and the desktop entry share the application's identifier.
  g_set_prgname(applicationId);
  gdk_set_program_class(applicationId);
  g_set_application_name(applicationName);
  // Before the toolkit and any thread: the environment is changed only here.
  takeThemeFromEnvironment();
  application_ = ApplicationAdapter::create();
}

GtkDesktop::~GtkDesktop() = default;

GApplication* GtkDesktop::gApplication() const {
  return G_APPLICATION(application_->gtkApplication());
}

bool GtkDesktop::displayConfigured() {
  // GDK's Wayland backend also tries wayland-0 in the runtime folder when nothing is named.
  const auto named = [](const char* variable) {
    const char* value = g_getenv(variable);
    return value && *value;
  };
  std::error_code error;
  return named("DISPLAY") || named("WAYLAND_DISPLAY") ||
         std::filesystem::exists(runtime::userFolders().runtime / "wayland-0", error);
}

bool GtkDesktop::openDisplay() {
  if (!gtk_init_check(nullptr, nullptr)) {
    return false;
  }
  // Screen readers name the application by the toolkit's root object, which answers with the
  // program's name (the identifier here, for the window's class): it answers with the
  // application's name instead.
  ATK_OBJECT_GET_CLASS(atk_get_root())->get_name =
      +[](AtkObject*) -> const gchar* { return applicationName; };
  return true;
}

Registration GtkDesktop::registerInstance(bool launcher) {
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

bool GtkDesktop::hasSessionBus() {
  return g_application_get_dbus_connection(gApplication()) != nullptr;
}

bool GtkDesktop::instanceRunning() {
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

void GtkDesktop::forgetSessionBus() {
  g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

void GtkDesktop::forward(const std::vector<std::string>& links) {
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

std::optional<WebSandbox> GtkDesktop::webSandbox() {
  // The programs WebKitGTK was built to start its sandbox with (Debian's build).
  WebSandbox sandbox;
  sandbox.launcher = {"/usr/bin/bwrap", "bubblewrap"};
  // The relay starts with the first web process whenever there is a session bus.
  if (g_getenv("DBUS_SESSION_BUS_ADDRESS")) {
    sandbox.busRelay = SandboxProgram{"/usr/bin/xdg-dbus-proxy", "xdg-dbus-proxy"};
  }
  return sandbox;
}

void GtkDesktop::runErrorAlert(const ErrorAlert& alert) {
  GtkWidget* dialog =
      makeMessageDialog(nullptr, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, alert.title, alert.message);
  gtk_window_set_title(GTK_WINDOW(dialog), alert.title.c_str());
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
  // Its own loop, since nothing else runs yet: it ends with the dialog, or when the session
  // asks the process to end.
  bool ended = false;
  const gulong response = glib::connectSignal(
      dialog, "response",
      +[](GtkDialog*, gint, gpointer data) noexcept { *static_cast<bool*>(data) = true; }, &ended);
  const std::vector<guint> signals = gio::onSessionEndRequest([&ended] { ended = true; });
  gtk_widget_show(dialog);
  while (!ended) {
    g_main_context_iteration(nullptr, TRUE);
  }
  for (const guint source : signals) {
    g_source_remove(source);
  }
  if (response) {
    g_signal_handler_disconnect(dialog, response);
  }
  gtk_widget_destroy(dialog);
}

DesktopServices GtkDesktop::services(const std::optional<std::filesystem::path>& resources,
                                     const StoragePlaces& places,
                                     const std::shared_ptr<ShellLog>& log) {
  resources_ = resources;
  DesktopServices services;
  application_->keepWebsiteDataAt(places);
  services.application = application_;
  services.mainQueue = std::make_shared<gio::MainContextQueue>();
  services.panels = std::make_shared<FilePanels>(
      [application = application_](GtkWindow* dialog) { application->routeDialogKeys(dialog); });
  services.workspace = std::make_shared<gio::LaunchWorkspace>(launchContext);
  services.http = std::make_shared<gio::SoupHttpSession>();
  services.systemAppearance = std::make_shared<gio::PortalAppearance>();
  services.frameStore = std::make_shared<gio::KeyFileFrameStore>(places.frames, log);
  services.zoomStore = std::make_shared<gio::KeyFileZoomStore>(places.zoom, log);
  services.notifier = std::make_shared<gio::DesktopNotifier>(gApplication());
  services.questions = std::make_shared<QuestionDialogs>();
  services.toolkit = Toolkit::gtk3;
  services.gpuRenderNode = hasGpuRenderNode();
  if (const gchar* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) {
    services.downloadsFolder = std::filesystem::path(downloads);
  }
  return services;
}

int GtkDesktop::run(std::shared_ptr<ApplicationDelegate> delegate,
                    const std::vector<std::string>& links) {
  addBundledIcons(resources_);
  // Named only where it is installed: a missing icon shows as broken in the about dialog.
  if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), applicationId)) {
    gtk_window_set_default_icon_name(applicationId);
  }
  // Dialogs carry their title in a header bar, like the window: a panel's message shows
  // whatever the window manager draws.
  g_object_set(gtk_settings_get_default(), "gtk-dialogs-use-header", TRUE, nullptr);
  application_->setDelegate(delegate);
  const int status = application_->run(links);
  // The windows are gone: the display hears it now, not only when the process ends, which may
  // wait for the engine.
  if (GdkDisplay* display = gdk_display_get_default()) {
    gdk_display_flush(display);
  }
  return status;
}

}  // namespace quendrix::platform::gtk3
