#pragma once

#include <gio/gio.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/desktop.h"
#include "platform/webkitgtk/web_process_setup.h"

namespace quendrix::platform::gtk {

// What a GTK desktop does the same on every toolkit: the application's one instance on the
// session bus (registration, the running instance, forwarding), the display the session
// names, the web processes' sandbox and set-up, and the services that need only GIO. A skin
// adds the toolkit: the display, its application object, panels, dialogs and the run.
class ApplicationDesktop : public Desktop {
 public:
  bool displayConfigured() override;
  Registration registerInstance(bool launcher) override;
  bool hasSessionBus() override;
  bool instanceRunning() override;
  void forgetSessionBus() override;
  void forward(const std::vector<std::string>& links) override;
  std::optional<WebSandbox> webSandbox() override;
  WebProcessSetup& webProcessSetup() override { return webProcesses_; }
  bool gpuRenderNode() const override;

 protected:
  // The skin's application object; it lives as long as the desktop.
  virtual GApplication* gApplication() const = 0;
  // Every service but the application, the panels and the questions, which are the skin's.
  // Runs the application through `run`: the bundled icons and the dialogs' look are set up
  // before, and the display hears after that the windows are gone.
  static int runApplication(const std::optional<std::filesystem::path>& resources,
                            const std::function<int()>& run);
  DesktopServices sharedServices(const StoragePlaces& places,
                                 const std::shared_ptr<ShellLog>& log) const;

 private:
  webkitgtk::GtkWebProcessSetup webProcesses_;
};

}  // namespace quendrix::platform::gtk
