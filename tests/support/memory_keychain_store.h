#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keychain/keychain_store.h"

namespace quendrix::testing {

// A keychain store in memory: two item sets, data-protection and login, each keyed by service
// and account in the order the items were made. Chosen calls can be made to fail, and every
// call is recorded. Safe to use from the bridge's queue and a test thread at once.
class MemoryKeychainStore final : public keychain::KeychainStore {
 public:
  enum class Set { dataProtection, login };
  enum class Call { copyData, updateData, add, remove, listLoginItems };

  struct Item {
    keychain::Bytes data;
    std::string label;
    keychain::Accessibility accessibility = keychain::Accessibility::afterFirstUnlock;
  };

  // One call as the store saw it; a listing records the service alone.
  struct Record {
    Call call;
    keychain::ItemQuery query;
    bool operator==(const Record&) const = default;
  };

  static constexpr keychain::Status statusDuplicateItem = -25299;

  static keychain::Bytes bytes(std::string_view text) {
    return keychain::Bytes(text.begin(), text.end());
  }

  // Puts an item as a keychain would hold it, replacing one of the same account.
  void put(Set set, const std::string& service, const std::string& account, Item item);
  void put(Set set, const std::string& account, std::string_view value,
           const std::string& label = "old label");
  // A listing of the login set returns these after the keyed items, as the platform can show
  // items that no account query reaches (no account, or no data).
  void addUnreachableLoginItem(keychain::ListedItem item);

  std::optional<Item> item(Set set, const std::string& account,
                           const std::string& service = "quendrix.app") const;
  std::optional<std::string> text(Set set, const std::string& account) const;
  std::size_t size(Set set) const;

  // From now on, every such call (on the given set, or on either) returns the status and
  // changes nothing.
  void fail(Call call, keychain::Status status, std::optional<Set> set = std::nullopt);
  void clearFailures();

  std::vector<Record> calls() const;
  void clearCalls();

  keychain::Status copyData(const keychain::ItemQuery& query, keychain::Bytes& data) override;
  keychain::Status updateData(const keychain::ItemQuery& query,
                              const keychain::Bytes& data) override;
  keychain::Status add(const keychain::NewItem& item) override;
  keychain::Status remove(const keychain::ItemQuery& query) override;
  keychain::Status listLoginItems(const std::string& service,
                                  std::vector<keychain::ListedItem>& items) override;

 private:
  struct Entry {
    std::string service;
    std::string account;
    Item item;
  };
  struct Failure {
    Call call;
    keychain::Status status;
    std::optional<Set> set;
  };

  static Set setOf(const keychain::ItemQuery& query) {
    return query.dataProtection() ? Set::dataProtection : Set::login;
  }
  std::vector<Entry>& entries(Set set) { return set == Set::login ? login_ : dataProtection_; }
  const std::vector<Entry>& entries(Set set) const {
    return set == Set::login ? login_ : dataProtection_;
  }
  Entry* find(Set set, const std::string& service, const std::string& account);
  const Entry* find(Set set, const std::string& service, const std::string& account) const;
  // Records the call; the status of a matching failure, if any.
  std::optional<keychain::Status> begin(Call call, const keychain::ItemQuery& query, Set set);

  mutable std::mutex mutex_;
  std::vector<Entry> dataProtection_;
  std::vector<Entry> login_;
  std::vector<keychain::ListedItem> unreachable_;
  std::vector<Failure> failures_;
  std::vector<Record> calls_;
};

}  // namespace quendrix::testing
