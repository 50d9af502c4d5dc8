#pragma once

#include <memory>

#include "keychain/keychain_store.h"
#include "platform/process.h"

namespace quendrix::keychain {

// Connects one engine process to the keychain: request lines on the engine's standard error,
// reply lines on its standard input, each request run on the bridge's serial queue.
class KeychainBridge : public std::enable_shared_from_this<KeychainBridge> {
 public:
  static std::shared_ptr<KeychainBridge> create(std::shared_ptr<KeychainStore> store);
  ~KeychainBridge();

  // Before the launch: adds QUENDRIX_KEYCHAIN=app to the task's environment, takes its standard
  // input and error, starts listening and queues the migration. Once per bridge.
  void attach(platform::Task& task);

  // (Further members are the bridge's own; see the implementation.)
};

}  // namespace quendrix::keychain
