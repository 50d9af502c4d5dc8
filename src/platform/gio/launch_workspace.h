#pragma once

#include <gio/gio.h>

#include <functional>

#include "platform/glib/glib_ptr.h"
#include "platform/workspace.h"

namespace quendrix::platform::gio {

// Hands URLs to the desktop's default application for their scheme, asynchronously, each
// launch from the context the toolkit gives it.
class LaunchWorkspace final : public Workspace {
 public:
  using LaunchContext = std::function<glib::GRefPtr<GAppLaunchContext>()>;
  explicit LaunchWorkspace(LaunchContext launchContext);
  void openURL(const std::string& url) override;

 private:
  LaunchContext launchContext_;
};

}  // namespace quendrix::platform::gio
