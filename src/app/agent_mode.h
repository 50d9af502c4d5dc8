#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "keychain/keychain_store.h"
#include "platform/shell_log.h"

namespace quendrix::app {

// Starts the engine headless with the keychain bridge attached and waits in 0.2-second slices
// until it has ended or a request to end held by runtime::holdEndSignals has come; then the
// engine's process group is asked to end and killed 3 s later if anything of it is left.
// The engine's diagnostics go to the log. Always yields exit status 0.
int runAgentMode(const std::optional<std::filesystem::path>& resources,
                 const std::filesystem::path& home, std::shared_ptr<keychain::KeychainStore> store,
                 std::shared_ptr<platform::ShellLog> log = nullptr);

}  // namespace quendrix::app
