#include "app/agent_mode.h"

#include <chrono>

#include "keychain/keychain_bridge.h"
#include "runtime/end_signals.h"
#include "runtime/process.h"
#include "runtime/run_loop.h"
#include "supervisor/engine_launch.h"

namespace quendrix::app {

namespace {
constexpr auto slice = std::chrono::milliseconds(200);
// How long the engine and what it started have to end on their request before they are killed.
constexpr auto engineGrace = std::chrono::milliseconds(3000);
}  // namespace

int runAgentMode(const std::optional<std::filesystem::path>& resources,
                 const std::filesystem::path& home,
                 std::shared_ptr<keychain::KeychainStore> store) {
  if (!resources)
    return 0;
  auto engine = std::make_unique<runtime::Task>();
  supervisor::describe(*engine, supervisor::agentLaunch(*resources, home));
  auto bridge = keychain::KeychainBridge::create(std::move(store));
  bridge->attach(*engine);
  // A launch failure is dropped: the loop below then asks once and ends.
  [[maybe_unused]] auto launchError = engine->launch();
  runtime::RunLoop runLoop;
  // Until the engine ends, or the agent is asked to end (main holds those signals for it).
  while (engine->isRunning() && !runtime::takeEndSignal())
    runLoop.runUntil(std::chrono::steady_clock::now() + slice);
  // Nothing the engine started outlives the agent.
  engine->endGroup(engineGrace);
  engine.reset();
  bridge.reset();
  return 0;
}

}  // namespace quendrix::app
