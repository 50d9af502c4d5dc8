#pragma once

#include "platform/workspace.h"

namespace quendrix::platform::gtk {

// Hands URLs to the desktop's default application for their scheme, asynchronously.
class LaunchWorkspace final : public Workspace {
 public:
  void openURL(const std::string& url) override;
};

}  // namespace quendrix::platform::gtk
