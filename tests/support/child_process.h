#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/process.h"

namespace quendrix::testing {

// The program of that name on the PATH of `environment`, or nothing.
std::optional<std::filesystem::path> findProgram(const std::string& name,
                                                 const runtime::Environment& environment);
// The same on this process's own PATH.
std::optional<std::filesystem::path> findProgram(const std::string& name);

struct ChildOptions {
  // Written to its standard input, which is then closed, unless it is kept open for send().
  std::string input = {};
  bool keepInputOpen = false;
  // Runs on the task just before the launch, to hand some of its streams to something else
  // (a keychain bridge); a stream taken over is neither collected nor written here.
  std::function<void(runtime::Task&)> prepare = {};
};

// A child process whose standard output and error are collected, and whose end can be awaited.
// A program named without a "/" is looked up on the PATH of its environment. Whatever still
// runs when it is destroyed is stopped: SIGTERM, then SIGKILL.
class ChildProcess {
 public:
  ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const runtime::Environment& environment, ChildOptions options = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Nothing when it started; else why it did not.
  const std::optional<std::string>& launchError() const { return launchError_; }
  bool started() const { return !launchError_; }
  std::optional<pid_t> pid() const { return task_.processIdentifier(); }
  bool running() const { return task_.isRunning(); }

  std::string output() const;
  std::string errors() const;
  // The next line of its standard output, without its line feed, once it has come within
  // `limit`; nothing at the end of its output or after `limit`.
  std::optional<std::string> nextLine(std::chrono::milliseconds limit = std::chrono::seconds(30));
  // One line to its standard input, when that was kept open.
  bool send(const std::string& line);

  // How it ended, once it has ended within `limit`.
  std::optional<runtime::Termination> waitForEnd(std::chrono::milliseconds limit);
  // Its exit status, once it has exited within `limit`; nothing when a signal ended it.
  std::optional<int> waitForExit(std::chrono::milliseconds limit = std::chrono::seconds(30));
  // Whether it has closed its standard output and error within `limit`.
  bool waitForClose(std::chrono::milliseconds limit);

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

// Runs a program from PATH to its end, at most `limit`, with `input` on its standard input.
ToolRun runTool(const std::string& name, const std::vector<std::string>& arguments,
                const runtime::Environment& environment, const std::string& input = {},
                std::chrono::milliseconds limit = std::chrono::seconds(30));

}  // namespace quendrix::testing
