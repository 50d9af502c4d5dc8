// What the engine says and how it ends: its address, its diagnostics into the log without the
// token, and the one judgement of its end.

#include <utility>

#include "app/engine_session/engine_session.h"
#include "app/status_page.h"
#include "app/surface.h"
#include "app/while_alive.h"
#include "supervisor/address_wait.h"
#include "supervisor/stop_decision.h"
#include "webhost/page_messages.h"

namespace quendrix::app {

void EngineSession::addressWaitEnded() {
  // An engine that has ended, or closed its output, has said all it will: the stop page tells.
  if (url_ || outputClosed_ || termination_ || !services_->application->isRunning()) {
    return;
  }
  services_->log->shellFailure(supervisor::noAddressMessage(addressLikeLine_));
}

void EngineSession::addressFound(const boost::urls::url& address) {
  url_ = address;
  logHeldLines();
  // An end that arrived first is judged now: a crash keeps its stop page.
  if (termination_) {
    decideEnd();
  }
  if (!stopShown_) {
    page_.loadEnginePage();
  }
}

void EngineSession::logLine(supervisor::Diagnostic item) {
  if (!services_->log) {
    return;
  }
  supervisor::admitDiagnostic(lineRate_, std::move(item), std::chrono::steady_clock::now(),
                              [this](std::string line) { keepLine(std::move(line)); });
}

void EngineSession::logPageLine(const std::string& text) {
  if (!services_->log || !url_ || !surface_->webView ||
      !webhost::fromEngine(surface_->webView->url(), url_->buffer())) {
    return;
  }
  const std::string token = url_->fragment();
  supervisor::Diagnostic item{0, "page: " + text.substr(0, supervisor::DiagnosticLines::heldLimit)};
  supervisor::admitDiagnostic(pageLineRate_, std::move(item), std::chrono::steady_clock::now(),
                              [this, &token](std::string line) {
                                services_->log->engineLine(supervisor::sanitizeLine(line, token));
                              });
}

void EngineSession::keepLine(std::string line) {
  if (!services_->log) {
    return;
  }
  // Until the address tells the token, lines wait (a bounded number), so that a token written
  // before it is taken out too.
  // The address can only come on the output, so its end (or the judged end of the engine,
  // should something hold the output open) lets them go.
  if (!url_ && !outputClosed_ && !endDecided_) {
    if (heldLines_.size() < heldLineLimit) {
      heldLines_.push_back(std::move(line));
    } else {
      lineRate_.leftOut(1);
    }
    return;
  }
  services_->log->engineLine(
      supervisor::sanitizeLine(line, url_ ? url_->fragment() : std::string()));
}

void EngineSession::logHeldLines() {
  for (std::string& line : std::exchange(heldLines_, {})) {
    keepLine(std::move(line));
  }
}

void EngineSession::outputEnded() {
  outputClosed_ = true;
  logHeldLines();
  if (termination_) {
    decideEnd();
  } else if (!url_) {
    // The output closed before the address: none can come, whether the engine runs on.
    showStopPage();
  }
}

void EngineSession::ended(runtime::Termination termination) {
  termination_ = termination;
  // The two handlers post from different threads: an address printed just before the end may
  // still be on its way. The end is judged once the output is read to its end, or a moment
  // later should something the engine left behind hold the output open.
  if (outputClosed_ || url_) {
    decideEnd();
    return;
  }
  services_->mainQueue->postAfter(outputDrainLimit,
                                  whileAlive(weak_from_this(), &EngineSession::decideEnd));
}

void EngineSession::decideEnd() {
  // engine_ and url_ keep their values: nothing is restarted.
  if (!termination_ || std::exchange(endDecided_, true)) {
    return;
  }
  heldLinks_.drop();  // an engine that has ended serves no page for them
  logHeldLines();
  // What was left out is told now: no later line of the engine's may come to tell it.
  if (const std::size_t leftOut = lineRate_.takeLeftOut(std::chrono::steady_clock::now(), true)) {
    keepLine(supervisor::leftOutLine(leftOut));
  }
  if (supervisor::showsStopMessage(services_->application->isRunning(), url_.has_value(),
                                   *termination_)) {
    if (services_->log) {
      services_->log->shellFailure(supervisor::endDescription(*termination_));
    }
    showStopPage();
  }
}

void EngineSession::showStopPage() {
  heldLinks_.drop();  // the page they waited for will not come
  if (!std::exchange(stopShown_, true)) {
    page_.showMessage(stoppedMessage);
  }
}

}  // namespace quendrix::app
