#pragma once

#include <string>

namespace quendrix::platform {

// Hands a URL to the application the system has for its scheme, without blocking.
class Workspace {
 public:
  virtual ~Workspace() = default;
  virtual void openURL(const std::string& url) = 0;
};

}  // namespace quendrix::platform
