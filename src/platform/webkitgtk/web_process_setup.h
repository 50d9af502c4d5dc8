#pragma once

#include <gio/gio.h>
#include "platform/webkitgtk/webkit.h"

#include "platform/linux/web_processes.h"

namespace quendrix::platform::webkitgtk {

// The shell's own variables and the folders its web processes may read, on GLib, GTK and
// fontconfig. What it sets holds for the whole process: there is one environment and one web
// context. Main thread only.
class GtkWebProcessSetup final : public WebProcessSetup {
 public:
  std::filesystem::path runtimeFolder() override;
  void setEnvironment(const std::vector<EnvironmentSetting>& settings) override;
  std::optional<std::string> interfaceFontFamily() override;
  std::optional<std::filesystem::path> fontConfiguration() override;
  std::optional<std::string> replaceFile(const std::filesystem::path& file,
                                         const std::string& text) override;
  void shareWithWebProcesses(const std::filesystem::path& folder) override;
};

// Gives a launch the user's environment as it was: each variable the shell set for itself
// goes back to the user's value, or away where the user had none.
void giveUserEnvironment(GAppLaunchContext* context);

// Mounts the shared folders in the context's sandbox; before its first web process.
void addSharedFolders(WebKitWebContext* context);

}  // namespace quendrix::platform::webkitgtk
