#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/process.h"

namespace quendrix::supervisor {

inline constexpr const char* engineSearchPath = "/usr/bin:/bin:/usr/sbin:/sbin";

// What is needed to start the engine: filled the same way in both run modes apart from the
// arguments and the standard output.
struct EngineLaunch {
  enum class Output { nullDevice, pipe };

  std::filesystem::path executable;
  std::vector<std::string> arguments;
  runtime::Environment environment;
  // The engine runs in the user's home, whatever folder the shell was started from (in the
  // root folder where the home is not a folder).
  std::filesystem::path workingDirectory;
  Output standardOutput = Output::nullDevice;
};

EngineLaunch agentLaunch(const std::filesystem::path& resources, const std::filesystem::path& home);
EngineLaunch appLaunch(const std::filesystem::path& resources, const std::filesystem::path& home);

// Sets the executable, the arguments, the environment and the working directory on the task, and
// the null device as its standard output where the launch asks for it. The engine leads a process
// group of its own.
void describe(runtime::Task& task, const EngineLaunch& launch);

}  // namespace quendrix::supervisor
