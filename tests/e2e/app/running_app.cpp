/*
 * Starts the shell as a child process and finds it and its helpers again by walking the process
 * table. The constructor builds one of two launches and records which, and that flag decides
 * whether shell() looks at the started process itself or at its direct children. engine() and
 * webProcesses() both go through shell() with a zero limit, so they give nothing while no shell is
 * found. Process ids are looked up afresh on each call, never kept.
 */
#include "tests/e2e/app/running_app.h"

#include <signal.h>

#include <thread>

#include "tests/support/process_table.h"

namespace quendrix::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::childrenOf;
using testing::commandLine;
using testing::commandName;
using testing::processTree;

// The script path is derived from the executable two levels up: /a/bin/quendrix gives
// /a/share/quendrix/engine/bin/quendrix.js. engine() compares only its file name.
RunningApp::RunningApp(const AppLaunch& launch)
    : script_(launch.executable.parent_path().parent_path() / "share" / "quendrix" / "engine" /
              "bin" / "quendrix.js"),
      direct_(!launch.runAs.empty()) {
  if (direct_) {
    // The first word of runAs is the program to start, so only the words after it go in front of
    // the shell's command line.
    std::vector<std::string> arguments(launch.runAs.begin() + 1, launch.runAs.end());
    arguments.push_back(launch.executable.string());
    arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
    process_ = std::make_unique<ChildProcess>(launch.runAs.front(), arguments, launch.environment,
                                              testing::ChildOptions{.prepare = launch.prepare});
    return;
  }
  std::vector<std::string> arguments{"--dev-bind", "/", "/", "--die-with-parent"};
  if (launch.mountOver) {
    // Bubblewrap applies its mounts in order, so this one must follow the bind of the root, which
    // would otherwise cover it.
    arguments.insert(arguments.end(), {"--bind", launch.mountOver->first.string(),
                                       launch.mountOver->second.string()});
  }
  arguments.push_back(launch.executable.string());
  arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
  process_ = std::make_unique<ChildProcess>(QUENDRIX_E2E_BWRAP, arguments, launch.environment,
                                            testing::ChildOptions{.prepare = launch.prepare});
}

RunningApp::~RunningApp() {
  // The signal goes to the shell, not to a wrapper around it, and the zero limit avoids waiting
  // for a shell that never came up.
  if (const auto shell = this->shell(0ms)) {
    ::kill(*shell, SIGTERM);
  }
  if (!process_->waitForEnd(5s)) {
    process_->stop();
  }
}

std::optional<pid_t> RunningApp::shell(std::chrono::milliseconds limit) {
  const auto isShell = [](pid_t pid) {
    const auto arguments = commandLine(pid);
    return !arguments.empty() && fs::path(arguments.front()).filename() == "quendrix";
  };
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (const auto started = process_->pid()) {
    if (!process_->running()) {
      break;
    }
    if (direct_) {
      // The launch's own command becomes the shell once it has run the shell's program.
      if (isShell(*started)) {
        return started;
      }
    } else {
      for (const pid_t child : childrenOf(*started)) {
        if (isShell(child)) {
          return child;
        }
      }
    }
    // Checked after the look, so a limit of zero still gets one full look.
    if (std::chrono::steady_clock::now() >= deadline) {
      break;
    }
    std::this_thread::sleep_for(20ms);
  }
  return std::nullopt;
}

std::optional<pid_t> RunningApp::engine() {
  const auto shell = this->shell(0ms);
  if (!shell) {
    return std::nullopt;
  }
  for (const pid_t child : childrenOf(*shell)) {
    const auto arguments = commandLine(child);
    // The words are the interpreter, the script and its command; the size check comes first
    // because the next two tests index into them.
    if (arguments.size() >= 3 && fs::path(arguments[1]).filename() == script_.filename() &&
        arguments[2] == "app") {
      return child;
    }
  }
  return std::nullopt;
}

std::vector<pid_t> RunningApp::webProcesses() {
  std::vector<pid_t> found;
  if (const auto shell = this->shell(0ms)) {
    for (const pid_t pid : processTree(*shell)) {
      // Linux keeps 15 bytes of a command name, so the 16 letters of WebKitWebProcess lose their
      // last.
      if (commandName(pid) == "WebKitWebProces") {
        found.push_back(pid);
      }
    }
  }
  return found;
}

}  // namespace quendrix::e2e
