#include "platform/gtk3/desktop.h"

#include <gtk/gtk.h>

#include <filesystem>
#include <vector>

#include "platform/gtk/file_panels.h"
#include "platform/gtk/message_dialog.h"
#include "platform/gtk/theme_settings.h"
#include "platform/gtk3/question_dialogs.h"
#include "platform/gtk3/script_dialogs.h"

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
  GtkWidget* dialog = gtk::makeMessageDialog(nullptr, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE,
                                             alert.title, alert.message);
  gtk_window_set_title(GTK_WINDOW(dialog), alert.title.c_str());
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
  gtk::runAlone(dialog);
  gtk_widget_destroy(dialog);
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

}  // namespace quendrix::platform::gtk3
