// The engine's launch: its output read for the address, its diagnostics framed on the reading
// threads and posted, its end posted.

#include "app/engine_session/engine_session.h"

#include <span>
#include <utility>

#include "app/status_page.h"
#include "app/while_alive.h"
#include "supervisor/address_wait.h"
#include "supervisor/engine_launch.h"
#include "supervisor/output_scanner.h"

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
  const std::shared_ptr<platform::MainQueue> mainQueue = services_->mainQueue;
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

  // The reader runs on a thread of its own and touches nothing but its scanner and line
  // watchers, which it alone uses; it keeps reading and dropping after the address, so the
  // engine never blocks on a full pipe. They are shared because the reader may call a copy of
  // the handler.
  auto scanner = std::make_shared<supervisor::OutputScanner>();
  // What the engine prints after its address is a diagnostic too; before it, the last line
  // that looked like an address is kept to be quoted should none come.
  auto outputLines =
      logs ? std::make_shared<supervisor::DiagnosticLines>(supervisor::streamLinesPerMinute)
           : nullptr;
  auto addressLikeLines = logs ? std::make_shared<supervisor::AddressLikeLines>() : nullptr;
  auto readOutput = [scanner, outputLines, addressLikeLines, postLine, weakSelf,
                     mainQueue](std::span<const std::byte> chunk) {
    if (scanner->found()) {
      if (outputLines) {
        outputLines->feed(chunk, std::chrono::steady_clock::now(), postLine);
      }
      return;
    }
    auto address = scanner->scan(chunk);
    if (addressLikeLines && !scanner->found()) {
      if (auto quote = addressLikeLines->feed(chunk)) {
        mainQueue->post(
            whileAlive(weakSelf, &EngineSession::quoteAddressLikeLine, std::move(*quote)));
      }
    }
    if (!address && chunk.empty() && !scanner->found()) {
      mainQueue->post(whileAlive(weakSelf, &EngineSession::outputEnded));
    }
    if (!address) {
      return;
    }
    // What follows the address's line in the same read is a diagnostic already.
    const std::string_view text(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    if (const auto at = text.find(address->buffer()); outputLines && at != text.npos) {
      if (const auto lineEnd = text.find('\n', at); lineEnd != text.npos) {
        outputLines->feed(chunk.subspan(lineEnd + 1), std::chrono::steady_clock::now(), postLine);
      }
    }
    mainQueue->post(whileAlive(weakSelf, &EngineSession::addressFound, std::move(*address)));
  };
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
