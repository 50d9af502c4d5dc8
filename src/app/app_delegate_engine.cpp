#include <utility>

#include "app/app_delegate.h"
#include "app/status_page.h"
#include "supervisor/address_wait.h"
#include "supervisor/engine_diagnostics.h"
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
  const std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
  const std::shared_ptr<runtime::MainQueue> mainQueue = services.mainQueue;

  // Each stream's diagnostics are framed and bounded on its own reading thread, then posted;
  // the rate both share is kept, and the token taken out, on the main thread, which knows it.
  const auto postLine = [weakSelf, mainQueue](supervisor::Diagnostic item) {
    mainQueue->post([weakSelf, item = std::move(item)]() mutable {
      if (auto self = weakSelf.lock()) {
        self->logEngineLine(std::move(item));
      }
    });
  };
  if (services.log) {
    auto errorLines =
        std::make_shared<supervisor::DiagnosticLines>(supervisor::streamLinesPerMinute);
    keychain->setDiagnosticsHandler([errorLines, postLine](std::string_view line) {
      errorLines->line(line, std::chrono::steady_clock::now(), postLine);
    });
  }
  // After the environment is set, since attaching extends it.
  keychain->attach(*task);

  // The reader runs on a thread of its own and touches nothing but its scanner and line
  // watchers, which it alone uses; it keeps reading and dropping after the address, so the
  // engine never blocks on a full pipe. They are shared because the reader may call a copy of
  // the handler.
  auto scanner = std::make_shared<supervisor::OutputScanner>();
  // What the engine prints after its address is a diagnostic too; before it, the last line
  // that looked like an address is kept to be quoted should none come.
  auto outputLines =
      services.log ? std::make_shared<supervisor::DiagnosticLines>(supervisor::streamLinesPerMinute)
                   : nullptr;
  auto addressLikeLines = services.log ? std::make_shared<supervisor::AddressLikeLines>() : nullptr;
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
        mainQueue->post([weakSelf, quote = std::move(*quote)]() mutable {
          if (auto self = weakSelf.lock()) {
            self->addressLikeLine = std::move(quote);
          }
        });
      }
    }
    if (!address && chunk.empty() && !scanner->found()) {
      mainQueue->post([weakSelf] {
        if (auto self = weakSelf.lock()) {
          self->engineOutputEnded();
        }
      });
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
    mainQueue->post([weakSelf, address = std::move(*address)] {
      if (auto self = weakSelf.lock()) {
        self->engineAddressFound(address);
      }
    });
  };
  task->setTerminationHandler([weakSelf, mainQueue](runtime::Termination termination) {
    mainQueue->post([weakSelf, termination] {
      if (auto self = weakSelf.lock()) {
        self->engineEnded(termination);
      }
    });
  });

  if (auto error = task->launch()) {
    // The handlers never report anything for a task that did not start.
    heldLinks.drop();
    if (services.log) {
      services.log->shellFailure("the engine could not start: " + *error);
    }
    showMessage(launchFailedMessage(*error));
    return;
  }
  // Read from now on: the pipe keeps what came before, and a task that did not start has
  // nothing to read, not even the end of its output.
  output->readEnd().setReadabilityHandler(std::move(readOutput));
  engine = std::move(task);
  if (services.log) {
    mainQueue->postAfter(supervisor::addressWaitLimit, [weakSelf] {
      if (auto self = weakSelf.lock()) {
        self->addressWaitEnded();
      }
    });
  }
}

void AppDelegate::addressWaitEnded() {
  // An engine that has ended, or closed its output, has said all it will: the stop page tells.
  if (engineURL || engineOutputClosed || engineTermination || !services.application->isRunning()) {
    return;
  }
  services.log->shellFailure(supervisor::noAddressMessage(addressLikeLine));
}

void AppDelegate::waitForEngineEnd(std::chrono::milliseconds limit) const {
  if (engine) {
    engine->finishGroup(limit);
  }
}

void AppDelegate::engineAddressFound(const boost::urls::url& address) {
  engineURL = address;
  logHeldEngineLines();
  // An end that arrived first is judged now: a crash keeps its stop page.
  if (engineTermination) {
    decideEngineEnd();
  }
  if (!stopShown) {
    loadEnginePage();
  }
}

void AppDelegate::logEngineLine(supervisor::Diagnostic item) {
  if (!services.log) {
    return;
  }
  supervisor::admitDiagnostic(engineLineRate, std::move(item), std::chrono::steady_clock::now(),
                              [this](std::string line) { keepEngineLine(std::move(line)); });
}

void AppDelegate::keepEngineLine(std::string line) {
  if (!services.log) {
    return;
  }
  // Until the address tells the token, lines wait (a bounded number), so that a token written
  // before it is taken out too.
  // The address can only come on the output, so its end (or the judged end of the engine,
  // should something hold the output open) lets them go.
  if (!engineURL && !engineOutputClosed && !engineEndDecided) {
    if (heldEngineLines.size() < heldEngineLineLimit) {
      heldEngineLines.push_back(std::move(line));
    } else {
      engineLineRate.leftOut(1);
    }
    return;
  }
  services.log->engineLine(
      supervisor::sanitizeLine(line, engineURL ? engineURL->fragment() : std::string()));
}

void AppDelegate::logHeldEngineLines() {
  for (std::string& line : std::exchange(heldEngineLines, {})) {
    keepEngineLine(std::move(line));
  }
}

void AppDelegate::engineOutputEnded() {
  engineOutputClosed = true;
  logHeldEngineLines();
  if (engineTermination) {
    decideEngineEnd();
  } else if (!engineURL) {
    // The output closed before the address: none can come, whether the engine runs on.
    showStopPage();
  }
}

void AppDelegate::engineEnded(runtime::Termination termination) {
  engineTermination = termination;
  // The two handlers post from different threads: an address printed just before the end may
  // still be on its way. The end is judged once the output is read to its end, or a moment
  // later should something the engine left behind hold the output open.
  if (engineOutputClosed || engineURL) {
    decideEngineEnd();
    return;
  }
  services.mainQueue->postAfter(outputDrainLimit, [weakSelf = weak_from_this()] {
    if (auto self = weakSelf.lock()) {
      self->decideEngineEnd();
    }
  });
}

void AppDelegate::decideEngineEnd() {
  // engine and engineURL keep their values: nothing is restarted.
  if (!engineTermination || std::exchange(engineEndDecided, true)) {
    return;
  }
  heldLinks.drop();  // an engine that has ended serves no page for them
  logHeldEngineLines();
  // What was left out is told now: no later line of the engine's may come to tell it.
  if (const std::size_t leftOut =
          engineLineRate.takeLeftOut(std::chrono::steady_clock::now(), true)) {
    keepEngineLine(supervisor::leftOutLine(leftOut));
  }
  if (supervisor::showsStopMessage(services.application->isRunning(), engineURL.has_value(),
                                   *engineTermination)) {
    if (services.log) {
      services.log->shellFailure(supervisor::endDescription(*engineTermination));
    }
    showStopPage();
  }
}

void AppDelegate::showStopPage() {
  heldLinks.drop();  // the page they waited for will not come
  if (!std::exchange(stopShown, true)) {
    showMessage(stoppedMessage);
  }
}

}  // namespace quendrix::app
