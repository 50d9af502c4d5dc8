// The engine's launch: its diagnostics framed on the reading threads and posted, its output
// read, its end posted.

#include "app/engine_session/engine_session.h"

#include <utility>

#include "app/status_page.h"
#include "app/while_alive.h"
#include "supervisor/address_wait.h"
#include "supervisor/engine_launch.h"

namespace quendrix::app {

EngineSession::EngineSession(std::shared_ptr<const AppServices> services,
                             std::shared_ptr<const Surface> surface, Page page)
    : services_(std::move(services)),
      surface_(std::move(surface)),
      page_(std::move(page)),
      keychain_(keychain::KeychainBridge::create(services_->keychainStore)) {}

void EngineSession::start() {
  if (std::exchange(started_, true)) {
    return;
  }
  if (!services_->resourceFolder) {
    return;  // nothing to start: the starting page stays
  }
  auto task = std::make_unique<runtime::Task>();
  supervisor::describe(*task,
                       supervisor::appLaunch(*services_->resourceFolder, services_->homeFolder));
  // The task holds the pipe as its standard output; nothing else keeps it.
  const auto output = runtime::Pipe::make();
  task->setStandardOutput(output);
  const std::weak_ptr<EngineSession> weakSelf = weak_from_this();
  const std::shared_ptr<runtime::MainQueue> mainQueue = services_->mainQueue;
  const bool logs = services_->log != nullptr;

  // Each stream's diagnostics are framed and bounded on its own reading thread, then posted;
  // the rate both share is kept, and the token taken out, on the main thread, which knows it.
  const auto postLine = [weakSelf, mainQueue](supervisor::Diagnostic item) {
    mainQueue->post(whileAlive(weakSelf, &EngineSession::logLine, std::move(item)));
  };
  if (logs) {
    auto errorLines =
        std::make_shared<supervisor::DiagnosticLines>(supervisor::streamLinesPerMinute);
    keychain_->setDiagnosticsHandler([errorLines, postLine](std::string_view line) {
      errorLines->line(line, std::chrono::steady_clock::now(), postLine);
    });
  }
  // After the environment is set, since attaching extends it.
  keychain_->attach(*task);

  auto readOutput = outputReader(weakSelf, mainQueue, postLine, logs);
  task->setTerminationHandler([weakSelf, mainQueue](runtime::Termination termination) {
    mainQueue->post(whileAlive(weakSelf, &EngineSession::ended, termination));
  });

  if (auto error = task->launch()) {
    // The handlers never report anything for a task that did not start.
    heldLinks_.drop();
    if (logs) {
      services_->log->shellFailure("the engine could not start: " + *error);
    }
    page_.showMessage(launchFailedMessage(*error));
    return;
  }
  // Read from now on: the pipe keeps what came before, and a task that did not start has
  // nothing to read, not even the end of its output.
  output->readEnd().setReadabilityHandler(std::move(readOutput));
  engine_ = std::move(task);
  if (logs) {
    mainQueue->postAfter(supervisor::addressWaitLimit,
                         whileAlive(weakSelf, &EngineSession::addressWaitEnded));
  }
}

void EngineSession::quoteAddressLikeLine(std::string line) {
  addressLikeLine_ = std::move(line);
}

void EngineSession::applicationWillTerminate() {
  // Not awaited here: the engine's end is not reported while the application terminates.
  // Everything the engine started is asked too.
  if (engine_) {
    engine_->terminateGroup();
  }
  logHeldLines();
}

void EngineSession::waitForEnd(std::chrono::milliseconds limit) const {
  if (engine_) {
    engine_->finishGroup(limit);
  }
}

}  // namespace quendrix::app
