/*
 * Checks, with no store involved, which item queries may be added and how the numbers of unlocked
 * and locked matches become one status for an update and another for a removal.
 */
#include "keychain/item_access.h"

#include <gtest/gtest.h>

namespace quendrix::keychain {
namespace {

TEST(ItemAccess, OnlyTheDataProtectionSetIsWritten) {
  EXPECT_TRUE(mayAdd({"svc", "acct", true}));
  EXPECT_FALSE(mayAdd({"svc", "acct", false}));
  // A query that leaves the flag out is refused just like one that says false.
  EXPECT_FALSE(mayAdd({"svc", "acct", std::nullopt}));
}

TEST(ItemAccess, ALockedItemIsNotAvailable) {
  static const struct {
    std::size_t unlocked;
    std::size_t locked;
    Status update;
    Status removal;
  } cases[] = {
      {0, 0, statusItemNotFound, statusItemNotFound},
      {1, 0, statusSuccess, statusSuccess},
      {2, 0, statusSuccess, statusSuccess},
      {0, 1, statusNotAvailable, statusNotAvailable},
      // The unlocked one is changed; a removal leaves the locked one, so the account stays.
      {1, 1, statusSuccess, statusNotAvailable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.unlocked << " unlocked, " << c.locked << " locked");
    EXPECT_EQ(updateReach(c.unlocked, c.locked), c.update);
    EXPECT_EQ(removalStatus(c.unlocked, c.locked), c.removal);
  }
}

}  // namespace
}  // namespace quendrix::keychain
