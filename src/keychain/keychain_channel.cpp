// The line protocol on the reading thread: framing, parsing, the hand-off to the queue and the
// reply.
#include "keychain/keychain_bridge.h"

namespace quendrix::keychain {

namespace {

bool looksLikeRequest(std::string_view line) {
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos || line.size() - start < requestTag.size() - 1) {
    return false;
  }
  for (std::size_t i = 0; i + 1 < requestTag.size(); ++i) {
    const char c = line[start + i];
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    const char tag = requestTag[i];
    if (lower != (tag >= 'A' && tag <= 'Z' ? static_cast<char>(tag - 'A' + 'a') : tag)) {
      return false;
    }
  }
  return true;
}

}  // namespace

void KeychainBridge::receive(std::span<const std::byte> chunk) {
  buffer.feed(chunk, [this](std::string_view line) { answer(line); });
}

void KeychainBridge::answer(std::string_view line) {
  // Lines that are not requests (the engine's diagnostics, malformed requests) get no reply.
  const auto body = requestBody(line);
  if (!body) {
    // Whatever looks like a request, in any letter case, stays out of the diagnostics.
    if (diagnostics && !looksLikeRequest(line)) {
      diagnostics(line);
    }
    return;
  }
  const auto request = parseRequest(*body);
  if (!request) {
    return;
  }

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
