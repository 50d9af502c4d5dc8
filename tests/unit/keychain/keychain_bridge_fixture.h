#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "keychain/keychain_bridge.h"
#include "tests/support/memory_keychain_store.h"
#include "tests/unit/keychain/keychain_bridge_test_access.h"
#include "tests/unit/keychain/pipe_lines.h"

namespace quendrix::keychain {

using testing::MemoryKeychainStore;
using Set = MemoryKeychainStore::Set;
using Call = MemoryKeychainStore::Call;
using Access = KeychainBridgeTestAccess;

// A bridge on an in-memory store, not attached: the test plays the reading thread and reads
// the replies straight from the pipe, where each one is written before receive returns.
class BridgeTest : public ::testing::Test {
 protected:
  // Hands each chunk to the bridge and returns the replies written meanwhile.
  std::vector<std::string> send(const std::vector<std::string>& chunks) {
    for (const auto& chunk : chunks) {
      Access::receive(*bridge, chunk);
    }
    return testing::readAvailableLines(Access::toEngine(*bridge).readEnd());
  }
  std::vector<std::string> send(const std::string& chunk) {
    return send(std::vector<std::string>{chunk});
  }

  std::shared_ptr<MemoryKeychainStore> store = std::make_shared<MemoryKeychainStore>();
  std::shared_ptr<KeychainBridge> bridge = KeychainBridge::create(store);
};

inline std::string getLine(int id, const std::string& account = "nobody") {
  return "QXKC {\"id\":" + std::to_string(id) + ",\"op\":\"get\",\"account\":\"" + account +
         "\"}\n";
}

inline std::string notFound(int id) {
  return "{\"id\":" + std::to_string(id) + ",\"ok\":false}";
}

}  // namespace quendrix::keychain
