#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/process.h"
#include "tests/support/child_process.h"

namespace quendrix::e2e {

using runtime::Environment;
using testing::ChildProcess;

struct AppLaunch {
  std::filesystem::path executable;
  std::vector<std::string> arguments;
  Environment environment;
  // A folder that bubblewrap mounts over another for the run (nothing: none).
  std::optional<std::pair<std::filesystem::path, std::filesystem::path>> mountOver;
  // A command that ends by running the shell in its own process (as another user, under a
  // wrapper), given the shell's command line. Empty: the shell runs under bubblewrap, which
  // ends it with the test.
  std::vector<std::string> runAs;
  // Runs on the started process's task before its launch (to give its standard error to a
  // pipe nobody reads); a stream it takes over is not collected.
  std::function<void(runtime::Task&)> prepare;
};

// The shell started under bubblewrap or through the launch's own command; it dies with the
// test process.
class RunningApp {
 public:
  explicit RunningApp(const AppLaunch& launch);
  // Asks the shell to quit the ordinary way, then stops what is left.
  ~RunningApp();
  RunningApp(const RunningApp&) = delete;
  RunningApp& operator=(const RunningApp&) = delete;

  ChildProcess& process() { return *process_; }
  // The shell's own process below bubblewrap, once it runs.
  std::optional<pid_t> shell(std::chrono::milliseconds limit = std::chrono::seconds(10));
  // The engine's node process below the shell.
  std::optional<pid_t> engine();
  // The web content processes below the shell.
  std::vector<pid_t> webProcesses();

  std::optional<runtime::Termination> waitForEnd(std::chrono::milliseconds limit) {
    return process_->waitForEnd(limit);
  }

 private:
  std::filesystem::path script_;
  bool direct_ = false;  // the started process becomes the shell itself
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace quendrix::e2e
