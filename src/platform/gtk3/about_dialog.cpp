#include "platform/gtk3/about_dialog.h"

#include "platform/gtk3/application_adapter.h"

#ifndef QUENDRIX_VERSION
#define QUENDRIX_VERSION ""
#endif

namespace quendrix::platform::gtk3 {

void showAboutDialog(GtkWindow* parent) {
  // The application's icon where it is installed, the generic one elsewhere (a start from the
  // build tree): a missing icon would show as broken.
  const bool installed = gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), applicationId);
  gtk_show_about_dialog(parent, "program-name", applicationName, "version", QUENDRIX_VERSION,
                        "logo-icon-name", installed ? applicationId : "application-x-executable",
                        nullptr);
}

}  // namespace quendrix::platform::gtk3
