// The store operations behind the requests and the migration: one item is named by service,
// account and the keychain it lies in.
#include "keychain/keychain_bridge.h"
#include "text/utf8.h"

namespace quendrix::keychain {

namespace {

constexpr const char* itemLabel = "Quendrix key";

Bytes utf8Bytes(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

}  // namespace

ItemQuery KeychainBridge::base(const std::string& account, bool dataProtection) const {
  // The login item set is addressed by leaving the flag out, never by setting it to false.
  return ItemQuery{service, account, dataProtection ? std::optional<bool>(true) : std::nullopt};
}

std::optional<std::string> KeychainBridge::copy(const std::string& account, bool dataProtection) {
  Bytes data;
  if (store->copyData(base(account, dataProtection), data) != statusSuccess) {
    return std::nullopt;
  }
  std::string text(data.begin(), data.end());
  // Data that is not text looks like a missing item.
  if (!text::isValidUtf8(text)) {
    return std::nullopt;
  }
  return text;
}

bool KeychainBridge::set(const std::string& account, const std::string& value) {
  const Bytes data = utf8Bytes(value);
  const Status updated = store->updateData(base(account, true), data);
  if (updated == statusSuccess) {
    return true;
  }
  // Any other failure leaves an existing item as it was: no second attempt.
  if (updated != statusItemNotFound) {
    return false;
  }
  NewItem item{base(account, true), data, itemLabel, Accessibility::afterFirstUnlock};
  return store->add(item) == statusSuccess;
}

Status KeychainBridge::remove(const std::string& account, bool dataProtection) {
  return store->remove(base(account, dataProtection));
}

}  // namespace quendrix::keychain
