#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/linux/sandbox_check.h"
#include "platform/linux/web_sandbox.h"

namespace quendrix::app {

// The trial start the web view's sandbox gets: the namespaces WebKitGTK has bubblewrap make
// for a web process and for its bus relay, around a program that does nothing. Bubblewrap adds
// the user namespace itself wherever the user is not root.
std::vector<std::string> sandboxTrialArguments();

// Makes the trial start of the web view's sandbox, as this user and with the shell's own
// environment, the way the web view will start its content processes, and waits for it at most
// `limit`. A trial that overruns is stopped.
SandboxFacts probeSandbox(const platform::WebSandbox& sandbox,
                          std::chrono::milliseconds limit = std::chrono::seconds(5));

// The kernel's switches for user namespaces, read from `sysctls` (/proc/sys).
UserNamespaceSettings readUserNamespaceSettings(const std::filesystem::path& sysctls);

}  // namespace quendrix::app
