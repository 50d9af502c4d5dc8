#include "app/agent_mode.h"

#include <chrono>

#include "keychain/keychain_bridge.h"
#include "runtime/end_signals.h"
#include "runtime/process.h"
#include "runtime/run_loop.h"
#include "supervisor/engine_diagnostics.h"
#include "supervisor/engine_launch.h"
#include "supervisor/stop_decision.h"

namespace quendrix::app {

namespace {
constexpr auto slice = std::chrono::milliseconds(200);
}  // namespace

int runAgentMode(const std::optional<std::filesystem::path>& resources,
                 const std::filesystem::path& home, std::shared_ptr<keychain::KeychainStore> store,
                 std::shared_ptr<platform::ShellLog> log) {
  if (!resources) {
    return 0;
  }
  auto engine = std::make_unique<runtime::Task>();
  supervisor::describe(*engine, supervisor::agentLaunch(*resources, home));
  auto bridge = keychain::KeychainBridge::create(std::move(store));
  // Shared: the reading thread may still post while the agent ends.
  const auto runLoop = std::make_shared<runtime::RunLoop>();
  // The rate of the log, kept on the loop, which writes it; shared like the loop.
  const auto rate = std::make_shared<supervisor::LineRate>(supervisor::diagnosticLinesPerMinute);
  const auto write = [log](std::string line) {
    log->engineLine(supervisor::sanitizeLine(line, {}));
  };
  if (log) {
    // Framed and bounded on the reading thread, kept and written from the loop.
    auto lines = std::make_shared<supervisor::DiagnosticLines>(supervisor::streamLinesPerMinute);
    bridge->setDiagnosticsHandler([lines, runLoop, rate, write](std::string_view line) {
      lines->line(line, std::chrono::steady_clock::now(), [&](supervisor::Diagnostic item) {
        runLoop->post([rate, write, item = std::move(item)]() mutable {
          supervisor::admitDiagnostic(*rate, std::move(item), std::chrono::steady_clock::now(),
                                      write);
        });
      });
    });
  }
  bridge->attach(*engine);
  if (log) {
    engine->setTerminationHandler([log, runLoop](runtime::Termination end) {
      if (end.reason == runtime::TerminationReason::exit && end.status == 0) {
        return;
      }
      runLoop->post([log, end] { log->shellFailure(supervisor::endDescription(end)); });
    });
  }
  // A launch failure is dropped: the loop below then asks once and ends.
  [[maybe_unused]] auto launchError = engine->launch();
  // Until the engine ends, or the agent is asked to end (main holds those signals for it).
  while (engine->isRunning() && !runtime::takeEndSignal()) {
    runLoop->runUntil(std::chrono::steady_clock::now() + slice);
  }
  // Nothing the engine started outlives the agent.
  engine->endGroup(supervisor::engineGrace);
  runLoop->runUntil(std::chrono::steady_clock::now());  // the last diagnostics
  if (const std::size_t leftOut = rate->takeLeftOut(std::chrono::steady_clock::now(), true)) {
    write(supervisor::leftOutLine(leftOut));
  }
  engine.reset();
  bridge.reset();
  return 0;
}

}  // namespace quendrix::app
