#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "keychain/keychain_store.h"
#include "platform/linux/desktop.h"
#include "platform/shell_log.h"

namespace quendrix::app {

// What app mode runs on: the desktop's services and what the shell adds to them. Every service
// is shared, so that work posted by a handler that outlives the delegate still finds its queue
// and its application.
struct AppServices : platform::DesktopServices {
  std::shared_ptr<keychain::KeychainStore> keychainStore;
  std::optional<std::filesystem::path> resourceFolder;  // nothing: the engine is never started
  std::filesystem::path homeFolder;
  // Where the engine's diagnostics and the shell's failures go; nothing keeps none.
  std::shared_ptr<platform::ShellLog> log;
  // The clock that page recovery reads.
  std::function<std::chrono::steady_clock::time_point()> now = std::chrono::steady_clock::now;
};

}  // namespace quendrix::app
