/*
 * Checks a Secret Service keychain store end to end against the keyring of the session the tests
 * run in. Items go in through the store or through the secretTool helpers, and come back through
 * the store and, where their stored form or number matters, through keyringItems, which goes
 * around the store. Two query shapes run through the tests: one with the data-protection flag set
 * to true, one with the flag absent for the login set. SetUp picks a service name per test, so the
 * tests can share one keyring, and TearDown clears what was stored under that name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/secret/secret_store.h"
#include "tests/integration/secret/keyring_fixtures.h"

namespace quendrix::testing {
namespace {

using keychain::Bytes;
using keychain::ItemQuery;
using keychain::ListedItem;
using keychain::NewItem;
using keychain::statusFailure;
using keychain::statusItemNotFound;
using keychain::statusSuccess;

// The store on the test session's keyring, each test with a service of its own.
class SecretStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // FAIL returns from SetUp at once and GoogleTest then skips the test body but still runs
    // TearDown, so `service` is left empty as the sign that nothing was stored.
    if (auto missing = missingKeyringSession()) {
      FAIL() << *missing;
    }
    store = platform::secret::makeSecretServiceStore();
    service = uniqueService("store");
  }
  void TearDown() override {
    if (!service.empty()) {
      // Matching on the service alone takes in the items of both sets, and those stored without an
      // account.
      secretToolClear({"service", service});
    }
  }

  // The third field is useDataProtectionKeychain: true here, and left without a value in login(),
  // which is how a query names its set.
  ItemQuery dataProtection(const std::string& account) const { return {service, account, true}; }
  ItemQuery login(const std::string& account) const { return {service, account, std::nullopt}; }
  NewItem newItem(const std::string& account, const std::string& value,
                  const std::string& label = "Quendrix key") const {
    return {dataProtection(account), bytesOf(value), label};
  }
  // The data a query finds, or the status when it finds none.
  std::string read(const ItemQuery& query) const {
    // A failing status comes back as text, so one comparison covers both the data and the outcome.
    // This works while no test stores a value that itself starts with "status ".
    Bytes data;
    const auto status = store->copyData(query, data);
    return status == statusSuccess ? textOf(data) : "status " + std::to_string(status);
  }
  std::vector<KeyringItem> itemsOf(const std::string& account) const {
    // No schema is given, so the lookup is not narrowed to the store's own items.
    return keyringItems({{"service", service}, {"account", account}});
  }

  std::shared_ptr<keychain::KeychainStore> store;
  std::string service;
};

// Has to be spelled the way read() spells a status, since the tests compare the two as strings.
const std::string notFound = "status " + std::to_string(statusItemNotFound);

TEST_F(SecretStoreTest, DataProtectionItemLivesThroughAddUpdateAndRemove) {
  EXPECT_EQ(store->add(newItem("alice", "first", "Given label")), statusSuccess);
  EXPECT_EQ(read(dataProtection("alice")), "first");
  // The label and schema do not come back through copyData, so they are checked on the keyring
  // item itself.
  auto items = itemsOf("alice");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].label, "Given label");
  EXPECT_EQ(items[0].schema, "app.quendrix.Key");
  EXPECT_EQ(items[0].secret, "first");

  // The update changes the data only: the label stays whatever it was.
  EXPECT_EQ(store->updateData(dataProtection("alice"), bytesOf("second")), statusSuccess);
  EXPECT_EQ(read(dataProtection("alice")), "second");
  items = itemsOf("alice");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].label, "Given label");

  EXPECT_EQ(store->remove(dataProtection("alice")), statusSuccess);
  EXPECT_EQ(read(dataProtection("alice")), notFound);
  EXPECT_TRUE(itemsOf("alice").empty());
  // With the item gone, a second remove has to report that it found nothing instead of succeeding.
  EXPECT_EQ(store->remove(dataProtection("alice")), statusItemNotFound);
  EXPECT_EQ(store->updateData(dataProtection("alice"), bytesOf("third")), statusItemNotFound);
  EXPECT_TRUE(itemsOf("alice").empty()) << "an update of nothing must not create an item";
}

TEST_F(SecretStoreTest, AddingAnAccountTwiceLeavesOneItem) {
  EXPECT_EQ(store->add(newItem("bob", "one")), statusSuccess);
  EXPECT_EQ(store->add(newItem("bob", "two")), statusSuccess);
  // The count comes from the keyring because read() returns a single value and could not tell a
  // replaced item from a second one beside it.
  EXPECT_EQ(itemsOf("bob").size(), 1u);
  EXPECT_EQ(read(dataProtection("bob")), "two");
}

TEST_F(SecretStoreTest, DataComesBackByteForByte) {
  // The length of 10 counts "nul", the NUL and "inside" (3 + 1 + 6); without it the string would
  // end at the NUL and hold just "nul". The empty value has to be found as an item with no data,
  // not reported as missing.
  const std::vector<std::string> values = {"",
                                           "plain",
                                           "line\nbreak",
                                           std::string("nul\0inside", 10),
                                           "\xff\xfe not UTF-8",
                                           "Grüße, 🔑",
                                           std::string(64 * 1024, 'x')};
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string account = "value-" + std::to_string(i);
    EXPECT_EQ(store->add(newItem(account, values[i])), statusSuccess) << i;
    // Starts with three stray bytes, so a copy that appended to the buffer or left it alone would
    // show, most plainly for the empty value.
    Bytes data{1, 2, 3};
    EXPECT_EQ(store->copyData(dataProtection(account), data), statusSuccess) << i;
    EXPECT_EQ(textOf(data), values[i]) << i;
  }
}

TEST_F(SecretStoreTest, AccountsAreMatchedExactly) {
  // Near misses of "a" by case, space, accent, slash and wildcard, plus the empty account.
  const std::vector<std::string> accounts = {"a", "A", "a ", " a", "", "ä", "a/b", "a*"};
  for (const auto& account : accounts) {
    ASSERT_EQ(store->add(newItem(account, "value of [" + account + "]")), statusSuccess) << account;
  }
  // Reads begin only after all the adds, so an add that matched too loosely would already have
  // replaced a neighbour's value.
  for (const auto& account : accounts) {
    EXPECT_EQ(read(dataProtection(account)), "value of [" + account + "]") << account;
  }
  EXPECT_EQ(store->remove(dataProtection("a")), statusSuccess);
  EXPECT_EQ(read(dataProtection("A")), "value of [A]");
  // An empty account is a value to match like the others, not a query for whichever account comes
  // first.
  EXPECT_EQ(read(dataProtection("")), "value of []");
}

// An account is any text, but the Secret Service takes only NUL-free UTF-8: such an account
// fails without reaching another item (a NUL would cut "a\0b" down to "a").
TEST_F(SecretStoreTest, AccountsTheServiceCannotCarryFailWithoutTouchingOthers) {
  ASSERT_EQ(store->add(newItem("a", "kept")), statusSuccess);
  // The explicit length keeps the NUL and the "b" after it; the byte 0xFF in the second account
  // never occurs in valid UTF-8.
  for (const std::string& account : {std::string("a\0b", 3), std::string("a\xff")}) {
    Bytes data;
    EXPECT_EQ(store->copyData(dataProtection(account), data), statusFailure);
    EXPECT_EQ(store->copyData(login(account), data), statusFailure);
    EXPECT_EQ(store->updateData(dataProtection(account), bytesOf("changed")), statusFailure);
    EXPECT_EQ(store->add(newItem(account, "changed")), statusFailure);
    EXPECT_EQ(store->remove(dataProtection(account)), statusFailure);
  }
  EXPECT_EQ(read(dataProtection("a")), "kept");
  EXPECT_EQ(itemsOf("a").size(), 1u);
  // The account is fine here and the label alone is at fault: length 6 is the five letters and a
  // trailing NUL.
  NewItem badLabel = newItem("c", "value", std::string("label\0", 6));
  EXPECT_EQ(store->add(badLabel), statusFailure);
}

TEST_F(SecretStoreTest, NothingIsAddedToTheLoginSet) {
  NewItem item = newItem("carol", "value");
  // Without the flag the query has the same shape as login("carol").
  item.query.useDataProtectionKeychain.reset();
  // Only the refusal matters, so no particular status is expected.
  EXPECT_NE(store->add(item), statusSuccess);
  EXPECT_TRUE(itemsOf("carol").empty());
}

// An item written the way Node keychain modules write theirs belongs to the login set only, and
// the store's own items belong to the data-protection set only.
TEST_F(SecretStoreTest, LoginAndDataProtectionSetsAreApart) {
  ASSERT_TRUE(secretToolStore("old", {"service", service, "account", "a"}, "old value"));

  EXPECT_EQ(read(login("a")), "old value");
  EXPECT_EQ(read(dataProtection("a")), notFound);
  EXPECT_EQ(store->updateData(dataProtection("a"), bytesOf("x")), statusItemNotFound);
  EXPECT_EQ(store->remove(dataProtection("a")), statusItemNotFound);
  EXPECT_EQ(read(login("a")), "old value");

  // From here two items share the service and the account, and only the set in the query tells
  // them apart.
  ASSERT_EQ(store->add(newItem("a", "new value")), statusSuccess);
  EXPECT_EQ(read(dataProtection("a")), "new value");
  EXPECT_EQ(read(login("a")), "old value");
  std::vector<ListedItem> listed;
  ASSERT_EQ(store->listLoginItems(service, listed), statusSuccess);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].account, "a");
  EXPECT_EQ(listed[0].data, bytesOf("old value"));

  EXPECT_EQ(store->remove(login("a")), statusSuccess);
  EXPECT_EQ(read(login("a")), notFound);
  EXPECT_EQ(read(dataProtection("a")), "new value");
  EXPECT_EQ(store->remove(login("a")), statusItemNotFound);

  // And the other way round: the store's own item is out of the login set's reach.
  ASSERT_EQ(store->add(newItem("b", "mine")), statusSuccess);
  EXPECT_EQ(read(login("b")), notFound);
  EXPECT_EQ(store->remove(login("b")), statusItemNotFound);
  EXPECT_EQ(read(dataProtection("b")), "mine");
  // `listed` still holds the entry from the earlier listing, so it is emptied for the check below
  // to speak of this call. The service still has items "a" and "b" in the data-protection set, yet
  // a login set without items gives statusItemNotFound, not success with an empty list.
  listed.clear();
  EXPECT_EQ(store->listLoginItems(service, listed), statusItemNotFound);
  EXPECT_TRUE(listed.empty());
}

TEST_F(SecretStoreTest, LoginListingHasEveryOtherSchemaWithAccountAndData) {
  // The item without an account first: the keyring daemon replaces an item whose attributes
  // include all of a new item's, so a later one would take its place.
  ASSERT_TRUE(secretToolStore("no account", {"service", service}, "orphan"));
  ASSERT_TRUE(secretToolStore(
      "generic",
      {"xdg:schema", "org.freedesktop.Secret.Generic", "service", service, "account", "g"},
      "generic value"));
  ASSERT_TRUE(secretToolStore(
      "keytar", {"xdg:schema", "org.gnome.keyring.NodeKeyTar", "service", service, "account", "k"},
      "keytar value"));
  ASSERT_TRUE(secretToolStore("plain", {"service", service, "account", "p"}, "plain value"));
  // TearDown knows only `service`, so items under this second name are cleared at the end of the
  // test.
  const std::string otherService = uniqueService("other");
  ASSERT_TRUE(secretToolStore("other", {"service", otherService, "account", "o"}, "other"));
  // Shares the service with the login items but must not turn up in their listing.
  ASSERT_EQ(store->add(newItem("d", "data protection")), statusSuccess);

  std::vector<ListedItem> listed;
  ASSERT_EQ(store->listLoginItems(service, listed), statusSuccess);
  std::vector<std::pair<std::string, std::string>> seen;
  for (const auto& item : listed) {
    seen.emplace_back(item.account.value_or("(none)"), item.data ? textOf(*item.data) : "(none)");
  }
  // Sorting by account, then data, frees the check from the order in which the keyring lists
  // items; "(none)" comes first because a parenthesis sorts before letters.
  std::sort(seen.begin(), seen.end());
  // Four of the six items stored above: "o" is under another service and "d" is in the
  // data-protection set.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"(none)", "orphan"}, {"g", "generic value"}, {"k", "keytar value"}, {"p", "plain value"}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(read(login("k")), "keytar value");
  EXPECT_EQ(read(login("g")), "generic value");

  std::vector<ListedItem> none;
  EXPECT_EQ(store->listLoginItems(uniqueService("empty"), none), statusItemNotFound);
  EXPECT_TRUE(none.empty());
  secretToolClear({"service", otherService});
}

}  // namespace
}  // namespace quendrix::testing
