#pragma once

#include <libsecret/secret.h>

#include <optional>
#include <string>
#include <vector>

#include "keychain/keychain_store.h"
#include "platform/glib/glib_ptr.h"

namespace quendrix::platform::secret {

// The data-protection set: items of the schema "app.quendrix.Key", with the string attributes
// "service" and "account". The login set: every other item with a "service" attribute, which
// is how Node keychain modules store their secrets ("org.freedesktop.Secret.Generic", or the
// older "org.gnome.keyring.NodeKeyTar").
inline constexpr const char* kKeySchemaName = "app.quendrix.Key";
const SecretSchema& keySchema();

// The attribute table that names one item of a set, or every item of the service when
// `account` is nothing.
platform::glib::GUniquePtr<GHashTable> itemAttributes(const std::string& service,
                                                      const std::optional<std::string>& account);

struct FoundItems {
  keychain::Status status = keychain::statusSuccess;          // of the search, not of the items
  std::vector<platform::glib::GRefPtr<SecretItem>> unlocked;  // with their secrets loaded
  std::size_t locked = 0;  // matches that cannot be read or changed
};

// Every item of one set that has the service and, when given, the account. Locked items are
// counted and left alone: nothing is unlocked and no prompt is ever shown.
FoundItems findItems(SecretService* service, bool dataProtection, const std::string& serviceName,
                     const std::optional<std::string>& account);

// The store's status for a libsecret or D-Bus error: statusNotAvailable when the service
// cannot be reached or is locked, statusFailure for anything else.
keychain::Status statusForError(const GError* error);

// The bytes of an item's loaded secret, or nothing.
std::optional<keychain::Bytes> itemData(SecretItem* item);

}  // namespace quendrix::platform::secret
