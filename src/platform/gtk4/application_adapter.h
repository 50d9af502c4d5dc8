#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "platform/gtk/application_lifecycle.h"

namespace quendrix::platform::gtk4 {

// The application on GtkApplication with the GTK 4 skin's windows and web views.
class ApplicationAdapter final : public gtk::ApplicationLifecycle {
 public:
  static std::shared_ptr<ApplicationAdapter> create();

  // Quit and Close act in the dialog as in the main window.
  void routeDialogKeys(GtkWindow* dialog);

  std::shared_ptr<Window> createWindow(const WindowDescription& description) override;

 private:
  ApplicationAdapter();
  void closeAtOnce(GtkWindow* window) override;
};

}  // namespace quendrix::platform::gtk4
