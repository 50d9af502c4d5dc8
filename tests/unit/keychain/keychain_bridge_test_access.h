#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "keychain/keychain_bridge.h"

namespace quendrix::keychain {

// Reaches the bridge's private operations, so that tests, benchmarks and fuzzers can drive
// the real channel and store code without a child process. The caller plays the reading
// thread; store operations and the migration are run on the bridge's queue.
class KeychainBridgeTestAccess {
 public:
  static void receive(KeychainBridge& bridge, std::span<const std::byte> chunk) {
    bridge.receive(chunk);
  }
  static void receive(KeychainBridge& bridge, std::string_view text) {
    bridge.receive(std::as_bytes(std::span(text.data(), text.size())));
  }
  static std::size_t buffered(const KeychainBridge& bridge) { return bridge.buffer.buffered(); }
  // Replies go to the writing end of this pipe; the engine would read the other end.
  static runtime::Pipe& toEngine(KeychainBridge& bridge) { return *bridge.toEngine; }
  static runtime::Pipe& fromEngine(KeychainBridge& bridge) { return *bridge.fromEngine; }
  static const std::string& queueLabel(const KeychainBridge& bridge) {
    return bridge.queue.label();
  }

  static ItemQuery base(KeychainBridge& bridge, const std::string& account, bool dataProtection) {
    return bridge.base(account, dataProtection);
  }
  static std::optional<std::string> copy(KeychainBridge& bridge, const std::string& account,
                                         bool dataProtection) {
    std::optional<std::string> value;
    onQueue(bridge, [&] { value = bridge.copy(account, dataProtection); });
    return value;
  }
  static bool set(KeychainBridge& bridge, const std::string& account, const std::string& value) {
    bool stored = false;
    onQueue(bridge, [&] { stored = bridge.set(account, value); });
    return stored;
  }
  static Status remove(KeychainBridge& bridge, const std::string& account, bool dataProtection) {
    Status status = statusFailure;
    onQueue(bridge, [&] { status = bridge.remove(account, dataProtection); });
    return status;
  }
  static void migrate(KeychainBridge& bridge) {
    onQueue(bridge, [&] { bridge.migrateFromLoginKeychain(); });
  }
  static bool migrated(KeychainBridge& bridge) {
    bool value = false;
    onQueue(bridge, [&] { value = bridge.migrated; });
    return value;
  }
  // Waits until every job queued so far has run.
  static void drainQueue(KeychainBridge& bridge) {
    onQueue(bridge, [] {});
  }

 private:
  static void onQueue(KeychainBridge& bridge, const std::function<void()>& job) {
    bridge.queue.sync(job);
  }
};

}  // namespace quendrix::keychain
