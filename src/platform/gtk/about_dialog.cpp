#include "platform/gtk/about_dialog.h"

#include "platform/application.h"
#include "platform/gtk/app_icon.h"

#ifndef QUENDRIX_VERSION
#define QUENDRIX_VERSION ""
#endif

namespace quendrix::platform::gtk {

void showAboutDialog(GtkWindow* parent) {
  // The application's icon where it is installed, the generic one elsewhere (a start from the
  // build tree): a missing icon would show as broken.
  gtk_show_about_dialog(parent, "program-name", applicationName, "version", QUENDRIX_VERSION,
                        "logo-icon-name",
                        appIconInstalled() ? applicationId : "application-x-executable", nullptr);
}

}  // namespace quendrix::platform::gtk
