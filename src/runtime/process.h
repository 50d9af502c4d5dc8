#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "runtime/pipe.h"

namespace quendrix::runtime {

using Environment = std::map<std::string, std::string>;

// Opens the null device on any of descriptors 0, 1 and 2 that is closed.
void ensureStandardStreamsOpen();

enum class TerminationReason { exit = 1, uncaughtSignal = 2 };

struct Termination {
  TerminationReason reason;
  int status;  // the exit status, or the number of the signal
};

// Where one of the child's standard streams goes. The default inherits the shell's own.
struct Inherit {};
struct NullDevice {};
using StandardStream = std::variant<Inherit, NullDevice, std::shared_ptr<Pipe>>;

// A child process started by path, never looked up on PATH, with exactly the environment given.
// Every descriptor other than 0, 1 and 2 is closed in the child, and its signal mask and
// dispositions are reset. The child gets SIGTERM when the shell ends, however it ends. It is
// reaped exactly once, by a waiter thread that then runs the termination handler. A child may
// lead a process group of its own, so that whatever it starts can be ended with it.
class Task {
 public:
  using TerminationHandler = std::function<void(Termination)>;

  Task();
  ~Task();
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  void setExecutable(std::filesystem::path path) { executable_ = std::move(path); }
  void setArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
  void setEnvironment(Environment environment) { environment_ = std::move(environment); }
  // A pipe given as standard input is read by the child; as output or error, written by it.
  void setStandardInput(StandardStream stream) { input_ = std::move(stream); }
  void setStandardOutput(StandardStream stream) { output_ = std::move(stream); }
  void setStandardError(StandardStream stream) { error_ = std::move(stream); }
  // Runs once on the waiter thread after the child has been reaped.
  void setTerminationHandler(TerminationHandler handler);
  // The child leads a new process group, which everything it starts joins unless it leaves.
  void setOwnProcessGroup(bool own) { ownGroup_ = own; }
  // The child starts in this folder; without one, in the shell's. A folder it cannot enter
  // fails the launch like a file that cannot be started.
  void setWorkingDirectory(std::filesystem::path folder) { workingDirectory_ = std::move(folder); }

  const std::filesystem::path& executable() const { return executable_; }
  const std::vector<std::string>& arguments() const { return arguments_; }
  const std::optional<Environment>& environment() const { return environment_; }
  const StandardStream& standardInput() const { return input_; }
  const StandardStream& standardOutput() const { return output_; }
  const StandardStream& standardError() const { return error_; }
  const std::optional<std::filesystem::path>& workingDirectory() const { return workingDirectory_; }

  // Starts the child. Returns a one-line description naming the file when it cannot start.
  // A task launches at most once. The kernel sends the child SIGTERM when the thread that
  // launched it ends, not only the process: launch from a thread that lives as long as the
  // shell, such as the main thread.
  std::optional<std::string> launch();
  // Launched and not yet reaped.
  bool isRunning() const;
  // Sends SIGTERM while the child runs; nothing once it has been reaped.
  void terminate();
  // With a group of its own: SIGTERM to every process left in the group, the child reaped or
  // not; SIGKILL to what is left once `grace` has passed. Returns once the group is empty or
  // the SIGKILL was sent. Without a group, the child alone, the same way.
  void endGroup(std::chrono::milliseconds grace);
  // The second half of endGroup, once the group has been sent SIGTERM.
  void finishGroup(std::chrono::milliseconds grace);
  // SIGTERM to the group (or the child alone); returns at once.
  void terminateGroup();
  // Whether a process of the group (or the child) is still there.
  bool groupAlive() const;
  // Returns once the child has been reaped, or false when `limit` passed first. A task that was
  // never launched has nothing to wait for.
  bool waitUntilExit(std::chrono::milliseconds limit) const;
  std::optional<pid_t> processIdentifier() const;

 private:
  struct State;

  std::filesystem::path executable_;
  std::vector<std::string> arguments_;
  std::optional<Environment> environment_;
  StandardStream input_;
  StandardStream output_;
  StandardStream error_;
  bool ownGroup_ = false;
  std::optional<std::filesystem::path> workingDirectory_;
  std::shared_ptr<State> state_;
  std::thread waiter_;
};

}  // namespace quendrix::runtime
