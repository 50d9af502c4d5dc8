#include <utility>

#include "app/app_delegate.h"
#include "app/status_page.h"
#include "supervisor/engine_launch.h"
#include "supervisor/output_scanner.h"
#include "supervisor/stop_decision.h"

namespace quendrix::app {

void AppDelegate::startEngine() {
  if (std::exchange(engineStarted, true)) {
    return;
  }
  if (!services.resourceFolder) {
    return;  // nothing to start: the starting page stays
  }
  auto task = std::make_unique<runtime::Task>();
  supervisor::describe(*task, supervisor::appLaunch(*services.resourceFolder, services.homeFolder));
  // The task holds the pipe as its standard output; nothing else keeps it.
  const auto output = runtime::Pipe::make();
  task->setStandardOutput(output);
  // After the environment is set, since attaching extends it.
  keychain->attach(*task);

  const std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
  const std::shared_ptr<platform::MainQueue> mainQueue = services.mainQueue;

  // The reader runs on a thread of its own and touches nothing but its scanner, which it alone
  // uses; it keeps reading and dropping after the address, so the engine never blocks on a full
  // pipe. The scanner is shared because the reader may call a copy of the handler.
  auto scanner = std::make_shared<supervisor::OutputScanner>();
  output->readEnd().setReadabilityHandler(
      [scanner, weakSelf, mainQueue](std::span<const std::byte> chunk) {
        auto address = scanner->scan(chunk);
        if (!address) {
          return;
        }
        mainQueue->post([weakSelf, address = std::move(*address)] {
          if (auto self = weakSelf.lock()) {
            self->engineAddressFound(address);
          }
        });
      });
  task->setTerminationHandler([weakSelf, mainQueue](runtime::Termination termination) {
    mainQueue->post([weakSelf, termination] {
      if (auto self = weakSelf.lock()) {
        self->engineEnded(termination);
      }
    });
  });

  if (auto error = task->launch()) {
    // The handlers never report anything for a task that did not start.
    showMessage(launchFailedMessage(*error));
    return;
  }
  engine = std::move(task);
}

void AppDelegate::waitForEngineEnd(std::chrono::milliseconds limit) const {
  if (engine) {
    engine->waitUntilExit(limit);
  }
}

void AppDelegate::engineAddressFound(const boost::urls::url& address) {
  engineURL = address;
  if (webView && !stopShown) {
    loadEnginePage();
  }
}

void AppDelegate::engineEnded(runtime::Termination termination) {
  // engine and engineURL keep their values: nothing is restarted.
  if (supervisor::showsStopMessage(services.application->isRunning(), termination)) {
    showMessage(stoppedMessage);
    stopShown = true;
  }
}

}  // namespace quendrix::app
