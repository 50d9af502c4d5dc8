// The one pass per bridge that moves the service's items out of the login item set.
#include "keychain/keychain_bridge.h"
#include "text/utf8.h"

namespace quendrix::keychain {

void KeychainBridge::migrateFromLoginKeychain() {
  // Set before anything else, so that a pass that fails is not repeated by this bridge.
  if (migrated) {
    return;
  }
  migrated = true;

  std::vector<ListedItem> items;
  if (store->listLoginItems(service, items) != statusSuccess) {
    return;
  }
  for (const auto& item : items) {
    // Items without an account or with data that is not text stay where they are.
    if (!item.account || !item.data) {
      continue;
    }
    std::string value(item.data->begin(), item.data->end());
    if (!text::isValidUtf8(value)) {
      continue;
    }
    const std::string& account = *item.account;
    // An account already in the data-protection set keeps its value there.
    const bool held = copy(account, true).has_value() || set(account, value);
    // A value leaves the login set only once the data-protection set holds the account.
    if (held) {
      remove(account, false);  // status ignored
    }
  }
}

}  // namespace quendrix::keychain
