// The reader of the engine's output: the address found in it, the lines after it as
// diagnostics, and its end before the address.

#include <span>

#include "app/engine_session/engine_session.h"
#include "app/while_alive.h"
#include "supervisor/address_wait.h"
#include "supervisor/output_scanner.h"

namespace quendrix::app {

runtime::ReadEnd::Handler EngineSession::outputReader(
    std::weak_ptr<EngineSession> weakSelf, std::shared_ptr<runtime::MainQueue> mainQueue,
    std::function<void(supervisor::Diagnostic)> postLine, bool logs) {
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
  return [scanner, outputLines, addressLikeLines, postLine, weakSelf,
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
}

}  // namespace quendrix::app
