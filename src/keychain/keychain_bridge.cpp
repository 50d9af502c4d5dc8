#include "keychain/keychain_bridge.h"

#include <utility>

namespace quendrix::keychain {

std::shared_ptr<KeychainBridge> KeychainBridge::create(std::shared_ptr<KeychainStore> store) {
  return std::shared_ptr<KeychainBridge>(new KeychainBridge(std::move(store)));
}

KeychainBridge::KeychainBridge(std::shared_ptr<KeychainStore> store) : store(std::move(store)) {}

KeychainBridge::~KeychainBridge() = default;

void KeychainBridge::attach(runtime::Task& task) {
  // The map replaces the child's environment as a whole, so nothing of the shell's own leaks in.
  runtime::Environment environment = task.environment().value_or(runtime::Environment{});
  environment["QUENDRIX_KEYCHAIN"] = "app";
  task.setEnvironment(std::move(environment));
  task.setStandardInput(toEngine);
  task.setStandardError(fromEngine);

  // The handler must neither keep the bridge alive nor the pipe that holds the handler.
  std::weak_ptr<KeychainBridge> weakBridge = weak_from_this();
  std::weak_ptr<runtime::Pipe> weakPipe = fromEngine;
  fromEngine->readEnd().setReadabilityHandler(
      [weakBridge, weakPipe](std::span<const std::byte> chunk) {
        if (chunk.empty()) {
          if (auto pipe = weakPipe.lock()) {
            pipe->readEnd().setReadabilityHandler(nullptr);
          }
          return;
        }
        if (auto bridge = weakBridge.lock()) {
          // Nothing may escape into the reader thread; a line that cannot be handled (out of
          // memory) is dropped like a malformed one.
          try {
            bridge->receive(chunk);
          } catch (...) {
          }
        }
      });

  // Queued before the engine can send anything, so it runs before the first request.
  queue.async([self = shared_from_this()] { self->migrateFromLoginKeychain(); });
}

}  // namespace quendrix::keychain
