/*
 * Declares the GTK 3 side of gtk::ApplicationDesktop, which names its toolkit, opens the display,
 * shows error alerts, hands out services and runs the application around one shared adapter.
 */
#pragma once

#include <memory>

#include "platform/gtk/application_desktop.h"
#include "platform/gtk3/application_adapter.h"

namespace quendrix::platform::gtk3 {

// The GTK desktop: GtkApplication's registration on the session bus, and the adapters of app
// mode.
class GtkDesktop final : public gtk::ApplicationDesktop {
 public:
  GtkDesktop();
  ~GtkDesktop() override;
  // Copying is off, since a copy would share application_ with the first desktop; this also leaves
  // the class without implicit moves.
  GtkDesktop(const GtkDesktop&) = delete;
  GtkDesktop& operator=(const GtkDesktop&) = delete;

  Toolkit toolkit() const override { return Toolkit::gtk3; }
  bool openDisplay() override;
  void runErrorAlert(const ErrorAlert& alert) override;
  DesktopServices services(const std::optional<std::filesystem::path>& resources,
                           const StoragePlaces& places,
                           const std::shared_ptr<ShellLog>& log) override;
  int run(std::shared_ptr<ApplicationDelegate> delegate,
          const std::vector<std::string>& links) override;

 private:
  GApplication* gApplication() const override;

  std::shared_ptr<ApplicationAdapter> application_;
  // May be empty, just as the resources argument of services() may be, so test it before use.
  std::optional<std::filesystem::path> resources_;
};

}  // namespace quendrix::platform::gtk3
