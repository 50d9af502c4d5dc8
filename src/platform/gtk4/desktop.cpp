#include "platform/gtk4/desktop.h"

#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <vector>

#include "platform/glib/glib_ptr.h"
#include "platform/gtk/file_panels.h"
#include "platform/gtk/message_dialog.h"
#include "platform/gtk/theme_settings.h"
#include "platform/gtk4/question_dialogs.h"
#include "platform/gtk4/script_dialogs.h"

namespace quendrix::platform {

std::unique_ptr<Desktop> makeDesktop() {
  return std::make_unique<gtk4::GtkDesktop>();
}

}  // namespace quendrix::platform

namespace quendrix::platform::gtk4 {

GtkDesktop::GtkDesktop() {
  // Screen readers name the application by the program's name, which GTK 4 answers with and
  // nothing overrides: it is the application's name. GTK 4 also takes the X11 window class from
  // it, which the window sets to the application's identifier itself, for the desktop entry.
  g_set_prgname(applicationName);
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
  // Asked again later, once threads run: the environment below is changed only the first time.
  if (gdk_display_get_default()) {
    return true;
  }
  // The accessibility bus is found through the session bus. Without either, GTK 4 still gives
  // every widget a context on it, and ends the process when a window goes away; so screen
  // readers, which would have nothing to reach either, are left out.
  if (!g_getenv("AT_SPI_BUS_ADDRESS") &&
      !glib::adoptGRef(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr))) {
    webProcessSetup().setEnvironment({{"GTK_A11Y", "none"}});
  }
  if (!gtk_init_check()) {
    return false;
  }
  // The class of every other window of the application (its dialogs) is the identifier too,
  // where GTK 4 would take it from the program's name.
  if (GdkDisplay* display = gdk_display_get_default(); GDK_IS_X11_DISPLAY(display)) {
    gdk_x11_display_set_program_class(display, applicationId);
  }
  return true;
}

void GtkDesktop::runErrorAlert(const ErrorAlert& alert) {
  // No window is there yet. GTK 4 makes a window a dialog, to the window manager and to itself,
  // only when it is another window's: the dialog is one never shown, which is all the
  // window manager learns of it.
  GtkWidget* behind = gtk_window_new();
  gtk_widget_realize(behind);
  GtkWidget* dialog = gtk::makeMessageDialog(GTK_WINDOW(behind), GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_CLOSE, alert.title, alert.message);
  gtk_window_set_title(GTK_WINDOW(dialog), alert.title.c_str());
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
  gtk::runAlone(dialog);
  gtk_window_destroy(GTK_WINDOW(dialog));
  gtk_window_destroy(GTK_WINDOW(behind));
}

DesktopServices GtkDesktop::services(const std::optional<std::filesystem::path>& resources,
                                     const StoragePlaces& places,
                                     const std::shared_ptr<ShellLog>& log) {
  resources_ = resources;
  DesktopServices services = sharedServices(places, log);
  application_->keepWebsiteDataAt(places);
  services.application = application_;
  services.panels = std::make_shared<gtk::FilePanels>(
      [application = application_](GtkWindow* dialog) { application->routeDialogKeys(dialog); },
      makeScriptDialog);
  services.questions = std::make_shared<QuestionDialogs>();
  return services;
}

int GtkDesktop::run(std::shared_ptr<ApplicationDelegate> delegate,
                    const std::vector<std::string>& links) {
  return runApplication(resources_, [&] {
    application_->setDelegate(delegate);
    return application_->run(links);
  });
}

}  // namespace quendrix::platform::gtk4
