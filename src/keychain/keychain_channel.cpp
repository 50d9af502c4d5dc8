// The line protocol on the reading thread: framing, parsing, the hand-off to the queue and the
// reply.
#include "keychain/keychain_bridge.h"

namespace quendrix::keychain {

void KeychainBridge::receive(std::span<const std::byte> chunk) {
  buffer.feed(chunk, [this](std::string_view line) { answer(line); });
}

void KeychainBridge::answer(std::string_view line) {
  // Lines that are not requests (the engine's diagnostics, malformed requests) get no reply.
  const auto body = requestBody(line);
  if (!body)
    return;
  const auto request = parseRequest(*body);
  if (!request)
    return;

  // The reading thread waits for the operation, so requests are handled one at a time and
  // answered in the order of their lines.
  Reply reply;
  reply.id = request->id;
  queue.sync([&] { perform(*request, reply); });

  // One write per reply. A failure means the engine stopped reading; the next line is still
  // handled.
  [[maybe_unused]] const bool written = toEngine->writeEnd().write(replyLine(reply));
}

}  // namespace quendrix::keychain
