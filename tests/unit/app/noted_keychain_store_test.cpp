/*
 * Runs NotedKeychainStore over two inner stores, one that fails its calls and one that keeps items
 * in memory, each with its own log. A call goes through the wrapper to the inner store, and the
 * status comes back unchanged. What differs is the log: an unavailable keychain leaves a line
 * there, an ordinary miss does not.
 */
#include "app/noted_keychain_store.h"

#include <gtest/gtest.h>

#include "tests/support/fake_shell_log.h"
#include "tests/support/memory_keychain_store.h"

namespace quendrix::app {
namespace {

// A store that cannot be reached, or one that answers.
class UnreachableStore final : public keychain::KeychainStore {
 public:
  keychain::Status copyData(const keychain::ItemQuery&, keychain::Bytes&) override {
    return keychain::statusNotAvailable;
  }
  keychain::Status updateData(const keychain::ItemQuery&, const keychain::Bytes&) override {
    return keychain::statusNotAvailable;
  }
  keychain::Status add(const keychain::NewItem&) override { return keychain::statusNotAvailable; }
  keychain::Status remove(const keychain::ItemQuery&) override {
    return keychain::statusNotAvailable;
  }
  keychain::Status listLoginItems(const std::string&, std::vector<keychain::ListedItem>&) override {
    return keychain::statusNotAvailable;
  }
};

TEST(NotedKeychainStore, AMissingKeychainIsToldOnceAndEveryStatusPassesThrough) {
  auto log = std::make_shared<testing::FakeShellLog>();
  NotedKeychainStore unreachable(std::make_shared<UnreachableStore>(), log);
  keychain::Bytes data;
  const keychain::ItemQuery query{"quendrix.app", "a", true};
  EXPECT_EQ(unreachable.copyData(query, data), keychain::statusNotAvailable);
  // The second failure goes through the same wrapper as the first, yet the log checked below holds
  // a single line. The note belongs to the wrapper's lifetime, not to the call.
  EXPECT_EQ(unreachable.remove(query), keychain::statusNotAvailable);
  EXPECT_EQ(log->lines(),
            std::vector<std::string>{"shell: no keychain can be reached: the engine's secrets are "
                                     "unavailable"});

  auto quiet = std::make_shared<testing::FakeShellLog>();
  NotedKeychainStore reachable(std::make_shared<testing::MemoryKeychainStore>(), quiet);
  // A missing item is still an answer from a keychain that works, so it must not be logged as
  // unreachable.
  EXPECT_EQ(reachable.copyData(query, data), keychain::statusItemNotFound);
  EXPECT_TRUE(quiet->lines().empty());
}

}  // namespace
}  // namespace quendrix::app
