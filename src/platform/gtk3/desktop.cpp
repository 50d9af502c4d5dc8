#include "platform/gtk3/desktop.h"

#include <gtk/gtk.h>

#include <filesystem>
#include <vector>

#include "platform/gio/session_signals.h"
#include "platform/glib/signal_closure.h"
#include "platform/gtk/app_icon.h"
#include "platform/gtk/theme_settings.h"
#include "platform/gtk3/file_panels.h"
#include "platform/gtk3/message_dialog.h"
#include "platform/gtk3/question_dialogs.h"

namespace quendrix::platform {

std::unique_ptr<Desktop> makeDesktop() {
  return std::make_unique<gtk3::GtkDesktop>();
}

}  // namespace quendrix::platform

namespace quendrix::platform::gtk3 {

GtkDesktop::GtkDesktop() {
  // The window's class and the desktop entry share the application's identifier.
  g_set_prgname(applicationId);
  gdk_set_program_class(applicationId);
  g_set_application_name(applicationName);
  // Before the toolkit and any thread: the environment is changed only here.
  gtk::takeThemeFromEnvironment();
  application_ = ApplicationAdapter::create();
}

GtkDesktop::~GtkDesktop() = default;

GApplication* GtkDesktop::gApplication() const {
  return G_APPLICATION(application_->gtkApplication());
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
  DesktopServices services = sharedServices(places, log);
  application_->keepWebsiteDataAt(places);
  services.application = application_;
  services.panels = std::make_shared<FilePanels>(
      [application = application_](GtkWindow* dialog) { application->routeDialogKeys(dialog); });
  services.questions = std::make_shared<QuestionDialogs>();
  return services;
}

int GtkDesktop::run(std::shared_ptr<ApplicationDelegate> delegate,
                    const std::vector<std::string>& links) {
  gtk::addBundledIcons(resources_);
  // Named only where it is installed: a missing icon shows as broken in the about dialog.
  if (gtk::appIconInstalled()) {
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
