/*
 * Answers keychain calls from two vectors of entries, one for each item set, and lets a test look
 * at and prepare them directly. Each overridden store call takes the mutex, then goes through
 * begin, which records it and may end it with a prepared failure, and only then touches the
 * entries. The set comes from the query itself through setOf. The test's own calls, such as put
 * and item, bypass begin, so they are neither recorded nor made to fail.
 */
#include "tests/support/memory_keychain_store.h"

#include <algorithm>

namespace quendrix::testing {

using keychain::Bytes;
using keychain::ItemQuery;
using keychain::Status;
using keychain::statusItemNotFound;
using keychain::statusSuccess;

void MemoryKeychainStore::put(Set set, const std::string& service, const std::string& account,
                              Item item) {
  std::lock_guard lock(mutex_);
  if (auto* entry = find(set, service, account)) {
    // Replaced in place, so the entry keeps its position in the set's order.
    entry->item = std::move(item);
    return;
  }
  entries(set).push_back(Entry{service, account, std::move(item)});
}

void MemoryKeychainStore::put(Set set, const std::string& account, std::string_view value,
                              const std::string& label) {
  // Takes no lock of its own, as the other put locks the mutex, which is not recursive. The item
  // gets the default accessibility.
  put(set, "quendrix.app", account, Item{bytes(value), label});
}

void MemoryKeychainStore::addUnreachableLoginItem(keychain::ListedItem item) {
  std::lock_guard lock(mutex_);
  unreachable_.push_back(std::move(item));
}

std::optional<MemoryKeychainStore::Item> MemoryKeychainStore::item(
    Set set, const std::string& account, const std::string& service) const {
  std::lock_guard lock(mutex_);
  const auto* entry = find(set, service, account);
  if (entry == nullptr) {
    return std::nullopt;
  }
  // A copy made under the lock, so later changes to the store do not reach the caller's item.
  return entry->item;
}

std::optional<std::string> MemoryKeychainStore::text(Set set, const std::string& account) const {
  auto found = item(set, account);
  if (!found) {
    return std::nullopt;
  }
  return std::string(found->data.begin(), found->data.end());
}

std::size_t MemoryKeychainStore::size(Set set) const {
  std::lock_guard lock(mutex_);
  return entries(set).size();
}

void MemoryKeychainStore::fail(Call call, Status status, std::optional<Set> set) {
  std::lock_guard lock(mutex_);
  // Failures add up and the earliest match wins: a second status for the same call and set has no
  // effect until clearFailures.
  failures_.push_back(Failure{call, status, set});
}

void MemoryKeychainStore::clearFailures() {
  std::lock_guard lock(mutex_);
  failures_.clear();
}

std::vector<MemoryKeychainStore::Record> MemoryKeychainStore::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void MemoryKeychainStore::clearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

// The caller must hold mutex_ and use the pointer only while it does, since adding or removing an
// entry can move the others within the vector.
MemoryKeychainStore::Entry* MemoryKeychainStore::find(Set set, const std::string& service,
                                                      const std::string& account) {
  auto& list = entries(set);
  auto found = std::find_if(list.begin(), list.end(), [&](const Entry& entry) {
    return entry.service == service && entry.account == account;
  });
  return found == list.end() ? nullptr : &*found;
}

const MemoryKeychainStore::Entry* MemoryKeychainStore::find(Set set, const std::string& service,
                                                            const std::string& account) const {
  // The other overload only searches, so casting const away here changes nothing, and the result
  // is const again.
  return const_cast<MemoryKeychainStore*>(this)->find(set, service, account);
}

// The caller must hold mutex_. The call is recorded before the failures are searched, so a call
// that is made to fail still appears in calls(). A failure without a set matches both sets.
std::optional<Status> MemoryKeychainStore::begin(Call call, const ItemQuery& query, Set set) {
  calls_.push_back(Record{call, query});
  for (const auto& failure : failures_) {
    if (failure.call == call && (!failure.set || *failure.set == set)) {
      return failure.status;
    }
  }
  return std::nullopt;
}

Status MemoryKeychainStore::copyData(const ItemQuery& query, Bytes& data) {
  std::lock_guard lock(mutex_);
  if (auto failed = begin(Call::copyData, query, setOf(query))) {
    return *failed;
  }
  const auto* entry = find(setOf(query), query.service, query.account);
  if (entry == nullptr) {
    return statusItemNotFound;
  }
  // Written only on success; on a failure or a missing item the caller's bytes stay as they were.
  data = entry->item.data;
  return statusSuccess;
}

Status MemoryKeychainStore::updateData(const ItemQuery& query, const Bytes& data) {
  std::lock_guard lock(mutex_);
  if (auto failed = begin(Call::updateData, query, setOf(query))) {
    return *failed;
  }
  auto* entry = find(setOf(query), query.service, query.account);
  if (entry == nullptr) {
    return statusItemNotFound;
  }
  // Only the data changes: the label and accessibility stay as the item was made.
  entry->item.data = data;
  return statusSuccess;
}

Status MemoryKeychainStore::add(const keychain::NewItem& item) {
  std::lock_guard lock(mutex_);
  const Set set = setOf(item.query);
  if (auto failed = begin(Call::add, item.query, set)) {
    return *failed;
  }
  // An item is identified by service and account within its set, so the same pair may exist once
  // in each set. A duplicate leaves the existing item untouched.
  if (find(set, item.query.service, item.query.account) != nullptr) {
    return statusDuplicateItem;
  }
  entries(set).push_back(Entry{item.query.service, item.query.account,
                               Item{item.data, item.label, item.accessibility}});
  return statusSuccess;
}

Status MemoryKeychainStore::remove(const ItemQuery& query) {
  std::lock_guard lock(mutex_);
  const Set set = setOf(query);
  if (auto failed = begin(Call::remove, query, set)) {
    return *failed;
  }
  auto& list = entries(set);
  // Searched here rather than with find, as erase needs an iterator.
  auto found = std::find_if(list.begin(), list.end(), [&](const Entry& entry) {
    return entry.service == query.service && entry.account == query.account;
  });
  if (found == list.end()) {
    return statusItemNotFound;
  }
  list.erase(found);
  return statusSuccess;
}

Status MemoryKeychainStore::listLoginItems(const std::string& service,
                                           std::vector<keychain::ListedItem>& items) {
  std::lock_guard lock(mutex_);
  if (auto failed = begin(Call::listLoginItems, ItemQuery{service, "", std::nullopt}, Set::login)) {
    return *failed;
  }
  // Cleared only past the failure check, so a prepared failure leaves the caller's list alone.
  items.clear();
  for (const auto& entry : login_) {
    if (entry.service == service) {
      items.push_back({entry.account, entry.item.data});
    }
  }
  // These come whatever service was asked for, so with one present the listing succeeds even if no
  // keyed item matches.
  items.insert(items.end(), unreachable_.begin(), unreachable_.end());
  return items.empty() ? statusItemNotFound : statusSuccess;
}

}  // namespace quendrix::testing
