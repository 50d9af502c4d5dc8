#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/sandbox_check.h"
#include "platform/web_sandbox.h"

namespace quendrix::app {

// A program of the sandbox as the trial met it.
struct ProgramIdentity {
  std::filesystem::path path;
  std::uintmax_t size = 0;
  long long modified = 0;  // nanoseconds since the epoch
  bool operator==(const ProgramIdentity&) const = default;
};

// What a successful trial's answer holds for: the boot, the sandbox's programs, the kernel's
// switches for user namespaces and the confinement the shell runs in (its seccomp mode and
// security label, which a container or a policy sets). Any change makes another key, and the
// trial is made again.
std::string sandboxTrialKey(const std::string& bootId, const std::vector<ProgramIdentity>& programs,
                            const UserNamespaceSettings& settings, const std::string& confinement);

// Where a successful trial's key is kept for the boot.
std::filesystem::path sandboxTrialRecord(const std::filesystem::path& runtimeFolder);

// The key of this boot and this sandbox, read from the system: the boot id from `bootIdFile`,
// the programs' identities from the file system, the switches from `sysctls`, the confinement
// from `self` (/proc/self). Nothing when the boot id or a program cannot be read; the trial
// then runs and tells what is missing.
std::optional<std::string> currentSandboxTrialKey(
    const platform::WebSandbox& sandbox,
    const std::filesystem::path& bootIdFile = "/proc/sys/kernel/random/boot_id",
    const std::filesystem::path& sysctls = "/proc/sys",
    const std::filesystem::path& self = "/proc/self");

// Nothing when the sandbox can start, else why not. With a record file, a trial that succeeded
// earlier under the same key is not made again, a successful trial is kept there and a failed
// one is forgotten, so that it is always made again.
std::optional<SandboxFailure> checkSandbox(const platform::WebSandbox& sandbox,
                                           const std::optional<std::filesystem::path>& record);

}  // namespace quendrix::app
