// The store operations on their own: the queries they build and the calls they make.
#include "tests/unit/keychain/keychain_bridge_fixture.h"

namespace quendrix::keychain {
namespace {

using Record = MemoryKeychainStore::Record;

TEST_F(BridgeTest, BaseNamesTheLoginSetByLeavingTheFlagOut) {
  const ItemQuery login = Access::base(*bridge, "acct", false);
  // The false passed in turns into an absent flag; a query carrying an explicit false would not
  // compare equal here.
  EXPECT_EQ(login, (ItemQuery{"quendrix.app", "acct", std::nullopt}));
  const ItemQuery dataProtection = Access::base(*bridge, "acct", true);
  EXPECT_EQ(dataProtection, (ItemQuery{"quendrix.app", "acct", true}));
}

TEST_F(BridgeTest, CopyReadsOnlyTheSetItIsAskedFor) {
  store->put(Set::dataProtection, "new", "n");
  store->put(Set::login, "old", "o");
  EXPECT_EQ(Access::copy(*bridge, "new", true), "n");
  EXPECT_EQ(Access::copy(*bridge, "new", false), std::nullopt);
  EXPECT_EQ(Access::copy(*bridge, "old", false), "o");
  EXPECT_EQ(Access::copy(*bridge, "old", true), std::nullopt);
  // Another service's item of the same account is not ours.
  store->put(Set::dataProtection, "other.app", "x", {MemoryKeychainStore::bytes("x"), "l"});
  EXPECT_EQ(Access::copy(*bridge, "x", true), std::nullopt);
}

TEST_F(BridgeTest, CopyOfDataThatIsNotTextOrOfAFailingStoreYieldsNothing) {
  // C0 AF is an overlong form, which UTF-8 forbids, so the item exists but its data is not text.
  store->put(Set::dataProtection, "binary", "\xC0\xAF");
  EXPECT_EQ(Access::copy(*bridge, "binary", true), std::nullopt);
  store->put(Set::dataProtection, "text", "fine");
  // Now even readable data yields nothing: the caller cannot tell a failing store from a missing
  // item.
  store->fail(Call::copyData, statusNotAvailable);
  EXPECT_EQ(Access::copy(*bridge, "text", true), std::nullopt);
}

TEST_F(BridgeTest, SetCreatesANewItemWithLabelAndAccessibility) {
  EXPECT_TRUE(Access::set(*bridge, "acct", "value"));
  const auto item = store->item(Set::dataProtection, "acct");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->data, MemoryKeychainStore::bytes("value"));
  EXPECT_EQ(item->label, "Quendrix key");
  EXPECT_EQ(item->accessibility, Accessibility::afterFirstUnlock);
  const ItemQuery query{"quendrix.app", "acct", true};
  // The update comes first and finds nothing; only then is the item added, under the same query.
  EXPECT_EQ(store->calls(), (std::vector<Record>{{Call::updateData, query}, {Call::add, query}}));
  EXPECT_EQ(store->size(Set::login), 0u);
}

TEST_F(BridgeTest, SetOfAnExistingItemChangesOnlyItsData) {
  store->put(Set::dataProtection, "acct", "before", "label of its own");
  EXPECT_TRUE(Access::set(*bridge, "acct", "after"));
  const auto item = store->item(Set::dataProtection, "acct");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->data, MemoryKeychainStore::bytes("after"));
  EXPECT_EQ(item->label, "label of its own");
  // A single call means that the update was enough and no add followed. The label survives because
  // an update carries only data.
  EXPECT_EQ(store->calls().size(), 1u);
}

TEST_F(BridgeTest, SetWhoseUpdateFailsOtherwiseMakesNoSecondAttempt) {
  store->put(Set::dataProtection, "acct", "before");
  store->fail(Call::updateData, statusFailure);
  EXPECT_FALSE(Access::set(*bridge, "acct", "after"));
  // This account does not exist, yet no add is tried: only a status of not found leads from the
  // update to the add, and the injected failure is a different one.
  EXPECT_FALSE(Access::set(*bridge, "fresh", "value"));
  for (const auto& call : store->calls()) {
    EXPECT_EQ(call.call, Call::updateData);
  }
  EXPECT_EQ(store->text(Set::dataProtection, "acct"), "before");
  EXPECT_FALSE(store->item(Set::dataProtection, "fresh"));
}

TEST_F(BridgeTest, SetIsTrueOnlyWhenTheAddSucceeds) {
  // The update is left working, so it reports not found and the add is reached, whose status then
  // decides the result.
  store->fail(Call::add, statusNotAvailable);
  EXPECT_FALSE(Access::set(*bridge, "acct", "value"));
  EXPECT_EQ(store->size(Set::dataProtection), 0u);
}

TEST_F(BridgeTest, RemovalReportsTheStoresStatus) {
  store->put(Set::login, "old", "o");
  // Removal is confined to the set asked for, so this call misses and leaves the login item for
  // the next one to remove.
  EXPECT_EQ(Access::remove(*bridge, "old", true), statusItemNotFound);
  EXPECT_EQ(Access::remove(*bridge, "old", false), statusSuccess);
  EXPECT_EQ(Access::remove(*bridge, "old", false), statusItemNotFound);
  EXPECT_EQ(Access::remove(*bridge, "nowhere", true), statusItemNotFound);
  store->fail(Call::remove, statusFailure);
  // The account is in neither set, so a plain removal would report not found; the injected status
  // must come back unchanged instead.
  EXPECT_EQ(Access::remove(*bridge, "nowhere", false), statusFailure);
}

}  // namespace
}  // namespace quendrix::keychain
