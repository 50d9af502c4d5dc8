#pragma once

#include <optional>
#include <string>

#include "platform/linux/web_sandbox.h"
#include "runtime/process.h"

namespace quendrix::app {

// The kernel's switches for user namespaces of users other than root; each is missing where the
// kernel has no such switch.
struct UserNamespaceSettings {
  std::optional<long> unprivilegedClone;    // kernel.unprivileged_userns_clone (0 refuses)
  std::optional<long> maxUserNamespaces;    // user.max_user_namespaces (0 refuses)
  std::optional<long> appArmorRestriction;  // kernel.apparmor_restrict_unprivileged_userns (1)
  bool operator==(const UserNamespaceSettings&) const = default;
};

// What a trial of the web view's sandbox found on this system.
struct SandboxFacts {
  bool launcherFound = false;
  bool busRelayFound = false;
  // Why the trial start could not be made at all.
  std::optional<std::string> launchError;
  // How the trial ended; nothing when it was not made or did not end in time.
  std::optional<runtime::Termination> trial;
  // The start of what the trial wrote on its standard error.
  std::string trialErrors;
  // Read only when the trial failed.
  UserNamespaceSettings settings;
};

enum class SandboxFault {
  launcherMissing,
  busRelayMissing,
  userNamespacesRefused,
  failed,  // for a reason the trial did not make plain
};

struct SandboxFailure {
  SandboxFault fault;
  platform::ErrorAlert alert;
};

// Nothing when the sandbox can start; otherwise why not and what fixes it, in the user's words.
// There is no way around the sandbox: a page never runs outside it.
std::optional<SandboxFailure> sandboxFailure(const platform::WebSandbox& sandbox,
                                             const SandboxFacts& facts);

}  // namespace quendrix::app
