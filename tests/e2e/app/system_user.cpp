/*
 * Makes a throwaway system account with useradd and deletes it with userdel, both run through one
 * helper that repeats a command while its errors mention a lock. The constructor keeps a failure
 * as text for the caller to read, and the destructor deletes just what useradd reported as made.
 */
#include "tests/e2e/app/system_user.h"

#include <pwd.h>

#include <random>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/current_environment.h"

namespace quendrix::e2e {

using namespace std::chrono_literals;
using runtime::Environment;
using testing::currentEnvironment;
using testing::runTool;
using testing::ToolRun;

namespace {

std::string randomName() {
  std::random_device device;
  // Eight hexadecimal digits and the closing null: a draw of 42 gives qx-e2e-0000002a.
  char suffix[9];
  std::snprintf(suffix, sizeof suffix, "%08x", device());
  return std::string("qx-e2e-") + suffix;
}

// Scenarios that run side by side take turns at the password database's lock.
ToolRun runWithRetries(const std::string& tool, const std::vector<std::string>& arguments) {
  Environment environment = currentEnvironment();
  environment["PATH"] = environment["PATH"] + ":/usr/sbin:/sbin";
  ToolRun run;
  for (int tries = 0; tries < 50; ++tries) {
    run = runTool(tool, arguments, environment);
    // A failure that does not mention a lock ends the loop at once; otherwise 50 tries with 100 ms
    // pauses wait about 5 seconds, and the last failure is returned.
    if (run.exitStatus == 0 || run.errors.find("lock") == std::string::npos) {
      break;
    }
    std::this_thread::sleep_for(100ms);
  }
  return run;
}

}  // namespace

SystemUser::SystemUser(const std::filesystem::path& home) : name_(randomName()) {
  const ToolRun added =
      runWithRetries("useradd", {"--system", "--user-group", "--no-create-home", "--home-dir",
                                 home.string(), "--shell", "/usr/sbin/nologin", name_});
  if (added.exitStatus != 0) {
    problem_ = "useradd failed: " + added.errors;
    return;
  }
  // Set before the lookup, so that the account is still deleted when getpwnam finds no entry.
  created_ = true;
  const passwd* entry = ::getpwnam(name_.c_str());
  if (!entry) {
    problem_ = "the new user " + name_ + " is not in the password database";
    return;
  }
  uid_ = entry->pw_uid;
  gid_ = entry->pw_gid;
}

SystemUser::~SystemUser() {
  if (created_) {
    runWithRetries("userdel", {"--force", name_});
  }
}

}  // namespace quendrix::e2e
