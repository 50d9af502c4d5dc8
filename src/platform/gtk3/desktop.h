#pragma once

#include <memory>

#include "platform/gtk3/application_adapter.h"
#include "platform/linux/desktop.h"
#include "platform/webkitgtk/web_process_setup.h"

namespace quendrix::platform::gtk3 {

// The GTK desktop: GtkApplication's registration on the session bus, and the adapters of app
// mode.
class GtkDesktop final : public Desktop {
 public:
  GtkDesktop();
  ~GtkDesktop() override;
  GtkDesktop(const GtkDesktop&) = delete;
  GtkDesktop& operator=(const GtkDesktop&) = delete;

  bool displayConfigured() override;
  bool openDisplay() override;
  Registration registerInstance(bool launcher) override;
  bool hasSessionBus() override;
  bool instanceRunning() override;
  void forgetSessionBus() override;
  void forward(const std::vector<std::string>& links) override;
  std::optional<WebSandbox> webSandbox() override;
  WebProcessSetup& webProcessSetup() override { return webProcesses_; }
  void runErrorAlert(const ErrorAlert& alert) override;
  DesktopServices services(const std::optional<std::filesystem::path>& resources,
                           const StoragePlaces& places,
                           const std::shared_ptr<ShellLog>& log) override;
  int run(std::shared_ptr<ApplicationDelegate> delegate,
          const std::vector<std::string>& links) override;

 private:
  GApplication* gApplication() const;

  std::shared_ptr<ApplicationAdapter> application_;
  std::optional<std::filesystem::path> resources_;
  webkitgtk::GtkWebProcessSetup webProcesses_;
};

}  // namespace quendrix::platform::gtk3
