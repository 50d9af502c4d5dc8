#include "supervisor/engine_launch.h"

namespace quendrix::supervisor {

namespace {

EngineLaunch baseLaunch(const std::filesystem::path& resources, const std::filesystem::path& home) {
  EngineLaunch launch;
  launch.executable = resources / "node" / "bin" / "node";
  launch.arguments = {(resources / "engine" / "bin" / "quendrix.js").string()};
  launch.environment = {{"HOME", home.string()}, {"PATH", engineSearchPath}};
  launch.workingDirectory = home;
  return launch;
}

}  // namespace

EngineLaunch agentLaunch(const std::filesystem::path& resources,
                         const std::filesystem::path& home) {
  EngineLaunch launch = baseLaunch(resources, home);
  launch.arguments.push_back("agent");
  launch.standardOutput = EngineLaunch::Output::nullDevice;
  return launch;
}

EngineLaunch appLaunch(const std::filesystem::path& resources, const std::filesystem::path& home) {
  EngineLaunch launch = baseLaunch(resources, home);
  launch.arguments.push_back("app");
  launch.arguments.push_back("--no-open");
  launch.standardOutput = EngineLaunch::Output::pipe;
  return launch;
}

void describe(runtime::Task& task, const EngineLaunch& launch) {
  task.setExecutable(launch.executable);
  task.setArguments(launch.arguments);
  task.setEnvironment(launch.environment);
  // A home that is not a folder (HOME naming nothing) would keep the engine from starting:
  // the root folder then, never the shell's own.
  std::error_code error;
  const bool folder = !launch.workingDirectory.empty() &&
                      std::filesystem::is_directory(launch.workingDirectory, error);
  task.setWorkingDirectory(folder ? launch.workingDirectory : std::filesystem::path("/"));
  // Whatever the engine starts goes with it.
  task.setOwnProcessGroup(true);
  // A pipe is the caller's to make and read; the null device needs nobody.
  if (launch.standardOutput == EngineLaunch::Output::nullDevice) {
    task.setStandardOutput(runtime::NullDevice{});
  }
}

}  // namespace quendrix::supervisor
