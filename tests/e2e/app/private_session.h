#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/process.h"
#include "tests/e2e/app/system_user.h"
#include "tests/support/child_process.h"

namespace quendrix::e2e {

using runtime::Environment;
using testing::ChildProcess;

enum class DisplayServer {
  x11,      // Xvfb
  wayland,  // headless weston, without a seat: no keyboard or pointer
};

// A desktop session of one test's own: a virtual X server on a free display (or a headless
// Wayland compositor), a session bus and an unlocked keyring daemon with its secrets component,
// with a home and XDG folders under `folder`. Tests that each have one can run side by side: no
// window, focus, bus name or keyring item of one reaches another. Everything started inside carries
// a marker in its environment, so that what the bus activated on its own is stopped with the rest.
// With a user, the folders are that user's, and the bus and the keyring run as that user; the
// display server takes any local client.
class PrivateSession {
 public:
  PrivateSession(const std::filesystem::path& folder, const Environment& base,
                 DisplayServer server = DisplayServer::x11, const SystemUser* user = nullptr);
  ~PrivateSession();
  PrivateSession(const PrivateSession&) = delete;
  PrivateSession& operator=(const PrivateSession&) = delete;

  // Nothing once everything runs; else what failed.
  const std::optional<std::string>& problem() const { return problem_; }
  // The environment of programs run inside: display, bus, folders, marker.
  const Environment& environment() const { return environment_; }
  // The X display, or the Wayland socket's name.
  const std::string& display() const { return display_; }
  DisplayServer server() const { return server_; }
  // A screenshot through the compositor, as a PNG in `folder`; Wayland only. Nothing when it
  // could not be taken.
  std::optional<std::filesystem::path> screenshot(const std::filesystem::path& folder) const;
  const std::filesystem::path& home() const { return home_; }
  const std::filesystem::path& configFolder() const { return config_; }
  const std::filesystem::path& dataFolder() const { return data_; }
  const std::filesystem::path& stateFolder() const { return state_; }
  const std::filesystem::path& runtimeFolder() const { return runtime_; }
  // The command line that runs `command` (a program's path, then its arguments) as the
  // session's user, in the same process; unchanged without one.
  std::vector<std::string> asUser(std::vector<std::string> command) const;

  // Sends SIGKILL to every process that carries this session's marker. Safe from any thread.
  static void killMarked(const std::string& marker);
  const std::string& marker() const { return marker_; }

 private:
  bool start();
  std::unique_ptr<ChildProcess> startAsUser(const std::filesystem::path& program,
                                            const std::vector<std::string>& arguments,
                                            const std::string& input = {});
  bool startXServer();
  bool startCompositor();
  bool waitForSecretService();

  std::string marker_;
  std::filesystem::path home_, config_, data_, cache_, state_, runtime_;
  Environment environment_;
  std::string display_;
  DisplayServer server_;
  const SystemUser* user_;
  std::unique_ptr<ChildProcess> displayServer_;
  std::unique_ptr<ChildProcess> bus_;
  std::unique_ptr<ChildProcess> keyring_;
  std::optional<std::string> problem_;
};

}  // namespace quendrix::e2e
