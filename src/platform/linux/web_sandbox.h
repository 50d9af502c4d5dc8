#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quendrix::platform {

// A program the sandbox needs, and the package of the distribution that installs it.
struct SandboxProgram {
  std::filesystem::path path;
  std::string package;
  bool operator==(const SandboxProgram&) const = default;
};

// How the web view starts its content processes in a sandbox.
struct WebSandbox {
  // The program each content process is started through.
  SandboxProgram launcher;
  // Arguments for a trial start through the launcher: the namespaces a content process gets,
  // around a program that does nothing and ends with status 0. The platform leaves them to
  // the logic (app::sandboxTrialArguments).
  std::vector<std::string> trialArguments;
  // The relay of the session bus that the web view starts through the launcher, when it starts
  // one.
  std::optional<SandboxProgram> busRelay;
  bool operator==(const WebSandbox&) const = default;
};

// An error that ends the application, told in a dialog of its own: what happened, then why and
// what fixes it.
struct ErrorAlert {
  std::string title;
  std::string message;
  bool operator==(const ErrorAlert&) const = default;
};

}  // namespace quendrix::platform
