/*
 * Drives the bridge's pass that moves login items into the data protection set, against a store
 * held in memory that logs the calls made on it. A test seeds the store, may make one kind of call
 * fail, runs Access::migrate, then checks both sets and the log. Seeds and failures must be in
 * place before the first migrate, because a bridge makes the pass once.
 */
#include "tests/unit/keychain/keychain_bridge_fixture.h"

namespace quendrix::keychain {
namespace {

using Record = MemoryKeychainStore::Record;

TEST_F(BridgeTest, MigrationWithNothingToMoveOnlyLooks) {
  EXPECT_FALSE(Access::migrated(*bridge));
  Access::migrate(*bridge);
  EXPECT_TRUE(Access::migrated(*bridge));
  // The one entry is the listing, which names the service and no account. An empty result leads to
  // no lookup, add or removal.
  EXPECT_EQ(store->calls(),
            (std::vector<Record>{{Call::listLoginItems, {"quendrix.app", "", std::nullopt}}}));
}

TEST_F(BridgeTest, MigrationMovesLoginItemsIntoTheDataProtectionSet) {
  store->put(Set::login, "a", "one", "old label");
  store->put(Set::login, "b", "two");
  // This put takes the service before the account, while item takes the account first and the
  // service last. The item belongs to another service and has to stay.
  store->put(Set::login, "other.app", "c", {MemoryKeychainStore::bytes("theirs"), "x"});
  Access::migrate(*bridge);
  for (const auto& [account, value] : {std::pair{"a", "one"}, std::pair{"b", "two"}}) {
    const auto item = store->item(Set::dataProtection, account);
    ASSERT_TRUE(item) << account;
    EXPECT_EQ(item->data, MemoryKeychainStore::bytes(value));
    EXPECT_EQ(item->label, "Quendrix key");
    EXPECT_EQ(item->accessibility, Accessibility::afterFirstUnlock);
    EXPECT_FALSE(store->item(Set::login, account)) << account;
  }
  EXPECT_TRUE(store->item(Set::login, "c", "other.app"));
  EXPECT_FALSE(store->item(Set::dataProtection, "c", "other.app"));
}

// The data protection item wins with its value and label, and the login copy is removed without
// being written anywhere.
TEST_F(BridgeTest, MigrationKeepsTheDataProtectionValueOfAnAccountInBothSets) {
  store->put(Set::dataProtection, "a", "current", "mine");
  store->put(Set::login, "a", "stale");
  Access::migrate(*bridge);
  EXPECT_EQ(store->text(Set::dataProtection, "a"), "current");
  EXPECT_EQ(store->item(Set::dataProtection, "a")->label, "mine");
  EXPECT_FALSE(store->item(Set::login, "a"));
  for (const auto& call : store->calls()) {
    EXPECT_NE(call.call, Call::updateData);
    EXPECT_NE(call.call, Call::add);
  }
}

TEST_F(BridgeTest, MigrationSkipsItemsItCannotReadAndGoesOn) {
  store->addUnreachableLoginItem({std::nullopt, MemoryKeychainStore::bytes("no account")});
  store->addUnreachableLoginItem({std::string("nodata"), std::nullopt});
  // No UTF-8 text contains the byte 0xFF, so this value is not text and stays in the login set.
  store->put(Set::login, "binary", "\xFF\x00\x01");
  store->put(Set::login, "fine", "value");
  Access::migrate(*bridge);
  EXPECT_EQ(store->text(Set::login, "binary"), "\xFF\x00\x01");
  EXPECT_FALSE(store->item(Set::dataProtection, "binary"));
  EXPECT_FALSE(store->item(Set::dataProtection, "nodata"));
  EXPECT_EQ(store->size(Set::dataProtection), 1u);
  EXPECT_EQ(store->text(Set::dataProtection, "fine"), "value");
  EXPECT_FALSE(store->item(Set::login, "fine"));
  // Nothing was asked about the skipped items.
  for (const auto& call : store->calls()) {
    EXPECT_NE(call.query.account, "binary");
    EXPECT_NE(call.query.account, "nodata");
  }
}

TEST_F(BridgeTest, MigrationKeepsALoginItemWhoseStoreFailsAndAGetStillFindsIt) {
  store->put(Set::login, "first", "1");
  store->put(Set::login, "second", "2");
  store->fail(Call::add, statusFailure);
  Access::migrate(*bridge);
  EXPECT_EQ(store->text(Set::login, "first"), "1");
  EXPECT_EQ(store->text(Set::login, "second"), "2");
  // An item may be removed only once its value is stored: with each add failing, one remove would
  // lose a key.
  for (const auto& call : store->calls()) {
    EXPECT_NE(call.call, Call::remove);
  }

  // Each item was tried, in the order of the listing.
  std::vector<std::string> added;
  for (const auto& call : store->calls()) {
    if (call.call == Call::add) {
      added.push_back(call.query.account);
    }
  }
  EXPECT_EQ(added, (std::vector<std::string>{"first", "second"}));

  // The add failed, so the value 1 is in the login set alone and the reply shows that a get reads
  // there too.
  EXPECT_EQ(send(getLine(1, "first")),
            std::vector<std::string>{"{\"id\":1,\"ok\":true,\"value\":\"1\"}"});
}

// The copy comes before the removal, so a failed removal leaves the item in both sets and loses
// nothing.
TEST_F(BridgeTest, OneFailingItemDoesNotStopTheOthers) {
  store->put(Set::login, "first", "1");
  store->put(Set::login, "second", "2");
  // Every removal from the login set fails: each item is still stored and its removal tried.
  store->fail(Call::remove, statusFailure, Set::login);
  Access::migrate(*bridge);
  EXPECT_EQ(store->text(Set::dataProtection, "first"), "1");
  EXPECT_EQ(store->text(Set::dataProtection, "second"), "2");
  std::vector<std::string> removed;
  for (const auto& call : store->calls()) {
    if (call.call == Call::remove) {
      removed.push_back(call.query.account);
    }
  }
  EXPECT_EQ(removed, (std::vector<std::string>{"first", "second"}));
}

TEST_F(BridgeTest, AFailedListingEndsThePass) {
  store->put(Set::login, "a", "1");
  store->fail(Call::listLoginItems, statusNotAvailable);
  Access::migrate(*bridge);
  EXPECT_TRUE(Access::migrated(*bridge));
  EXPECT_EQ(store->calls().size(), 1u);
  EXPECT_EQ(store->text(Set::login, "a"), "1");
}

TEST_F(BridgeTest, ASecondMigrationDoesNothing) {
  store->fail(Call::listLoginItems, statusFailure);
  Access::migrate(*bridge);
  store->clearFailures();
  store->put(Set::login, "late", "v");
  Access::migrate(*bridge);
  // The single call is the first pass's failed listing. Had a second pass run, it would have
  // listed again, now without a failure, and moved the item named late.
  EXPECT_EQ(store->calls().size(), 1u);
  EXPECT_EQ(store->text(Set::login, "late"), "v");
}

}  // namespace
}  // namespace quendrix::keychain
