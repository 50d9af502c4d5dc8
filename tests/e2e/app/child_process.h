#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/process.h"
#include "tests/support/current_environment.h"

namespace quendrix::e2e {

using runtime::Environment;

using testing::currentEnvironment;

// The program of that name on PATH, or nothing.
std::optional<std::filesystem::path> findProgram(const std::string& name,
                                                 const Environment& environment);

// A child process whose standard output and error are collected, and whose end can be awaited.
// Whatever still runs when it is destroyed is stopped: SIGTERM, then SIGKILL.
class ChildProcess {
 public:
  ChildProcess(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
               const Environment& environment, const std::string& input = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Nothing when it started; else why it did not.
  const std::optional<std::string>& launchError() const { return launchError_; }
  std::optional<pid_t> pid() const { return task_.processIdentifier(); }
  bool running() const { return task_.isRunning(); }

  std::string output() const;
  std::string errors() const;

  // How it ended, once it has ended within `limit`.
  std::optional<runtime::Termination> waitForEnd(std::chrono::milliseconds limit);
  // Its output once it has closed its standard output within `limit`, else what came so far.
  std::string waitForOutput(std::chrono::milliseconds limit);
  // The first line of its standard output, once it has come within `limit`.
  std::optional<std::string> waitForFirstLine(std::chrono::milliseconds limit);

  void signal(int number);
  // SIGTERM, up to `grace` for it to end, then SIGKILL.
  void stop(std::chrono::milliseconds grace = std::chrono::seconds(5));

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::shared_ptr<runtime::Pipe> input_ = runtime::Pipe::make();
  std::shared_ptr<runtime::Pipe> output_ = runtime::Pipe::make();
  std::shared_ptr<runtime::Pipe> errors_ = runtime::Pipe::make();
  runtime::Task task_;
  std::optional<std::string> launchError_;
};

struct ToolRun {
  std::optional<int> exitStatus;  // nothing when it did not start, ended by a signal or hung
  std::string output;
  std::string errors;
};

// Runs a program from PATH to its end, at most `limit`.
ToolRun runTool(const std::string& name, const std::vector<std::string>& arguments,
                const Environment& environment,
                std::chrono::milliseconds limit = std::chrono::seconds(30));

// The parent of a process, while it runs.
std::optional<pid_t> parentOf(pid_t pid);
// The processes whose parent is `parent`.
std::vector<pid_t> childrenOf(pid_t parent);
// `root` and every process below it.
std::vector<pid_t> processTree(pid_t root);
// The command line of a process, one entry per argument.
std::vector<std::string> commandLine(pid_t pid);
// The short command name of a process (at most 15 characters).
std::string commandName(pid_t pid);
// Gone, or a zombie that only its parent can reap.
bool processGone(pid_t pid);
// The target of /proc/PID/ns/mnt, or nothing.
std::optional<std::string> mountNamespace(pid_t pid);

}  // namespace quendrix::e2e
