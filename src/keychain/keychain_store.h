#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quendrix::keychain {

// Result of a store call: success, item not found, or any other value for failure.
using Status = std::int32_t;
inline constexpr Status statusSuccess = 0;
inline constexpr Status statusItemNotFound = -25300;
// No keychain can be reached (no session bus, no secret service, a locked collection).
inline constexpr Status statusNotAvailable = -25291;
// The store answered with an error of its own.
inline constexpr Status statusFailure = -25293;

using Bytes = std::vector<std::uint8_t>;

// The query that names one generic-password item. The data-protection flag is either present
// and true, or left out altogether: a query without it addresses the login item set only.
struct ItemQuery {
  std::string service;
  std::string account;
  std::optional<bool> useDataProtectionKeychain;

  bool dataProtection() const { return useDataProtectionKeychain.value_or(false); }
  bool operator==(const ItemQuery&) const = default;
};

enum class Accessibility { afterFirstUnlock };

// A new item in the data-protection set.
struct NewItem {
  ItemQuery query;
  Bytes data;
  std::string label;
  Accessibility accessibility = Accessibility::afterFirstUnlock;
};

// One item of a login-set listing; either attribute may be missing.
struct ListedItem {
  std::optional<std::string> account;
  std::optional<Bytes> data;
};

// Two item sets, data-protection and login, each keyed by service and account. Every call
// returns a status; none throws.
class KeychainStore {
 public:
  virtual ~KeychainStore() = default;

  // The data of the one item the query names, into `data`.
  virtual Status copyData(const ItemQuery& query, Bytes& data) = 0;
  // Replaces the data of the item the query names; its label and accessibility stay.
  virtual Status updateData(const ItemQuery& query, const Bytes& data) = 0;
  virtual Status add(const NewItem& item) = 0;
  virtual Status remove(const ItemQuery& query) = 0;
  // Every item of the service in the login set, with account and data.
  virtual Status listLoginItems(const std::string& service, std::vector<ListedItem>& items) = 0;
};

}  // namespace quendrix::keychain
