/*
 * Starts the program in one of three ways: it prints an answer to the command line and ends, runs
 * the agent, or runs the app. Signals and standard streams are settled before the arguments are
 * looked at.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/agent_mode.h"
#include "app/app_mode.h"
#include "app/command_line.h"
#include "app/noted_keychain_store.h"
#include "app/run_mode.h"
#include "platform/glib/structured_log.h"
#include "platform/secret/secret_store.h"
#include "runtime/end_signals.h"
#include "runtime/pipe.h"
#include "runtime/process.h"
#include "runtime/resource_folder.h"
#include "supervisor/counting_log.h"

namespace {

// The process's first act, before any library's constructor and so before any thread.
void holdEndSignalsFirst(int, char**, char**) {
  quendrix::runtime::holdEndSignals();
}
// The loader runs .preinit_array entries before the constructors of shared libraries, and only
// from an executable, not from a shared library. `used` keeps the pointer, which no code refers
// to.
[[gnu::section(".preinit_array"),
  gnu::used]] void (*const holdEndSignalsAtStart)(int, char**, char**) = holdEndSignalsFirst;

}  // namespace

int main(int argc, char** argv) {
  using namespace quendrix;
  runtime::ensureStandardStreamsOpen();
  runtime::ignoreBrokenPipeSignal();
  const std::vector<std::string> arguments(argv, argv + argc);
  if (const app::Command command = app::parseCommandLine(arguments);
      command.kind != app::CommandKind::run) {
    const app::Answer answer = app::answerFor(command);
    std::fputs(answer.out.c_str(), stdout);
    std::fputs(answer.err.c_str(), stderr);
    return answer.status;
  }
  if (app::chooseRunMode(arguments) == app::RunMode::agent) {
    // The keychain store and the agent are given this same log object.
    const auto log = std::make_shared<supervisor::CountingLog>(platform::glib::makeStructuredLog());
    return app::runAgentMode(
        runtime::resourceFolder(), runtime::homeFolder(),
        std::make_shared<app::NotedKeychainStore>(platform::secret::makeSecretServiceStore(), log),
        log);
  }
  return app::runAppMode(arguments);
}
