#pragma once

#include <gio/gio.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "keychain/keychain_store.h"
#include "platform/glib/glib_ptr.h"

namespace quendrix::platform::secret {

class ServiceCall;

// The data-protection set: items of the schema "app.quendrix.Key" (the "xdg:schema" attribute,
// as libsecret writes it), with the attributes "service" and "account". The login set: every
// other item with a "service" attribute, which is how Node keychain modules store their
// secrets ("org.freedesktop.Secret.Generic", or the older "org.gnome.keyring.NodeKeyTar").
inline constexpr const char* kKeySchemaName = "app.quendrix.Key";

enum class ItemSet { dataProtection, login };

struct FoundItems {
  keychain::Status status = keychain::statusSuccess;  // of the search, not of the items
  std::vector<std::string> unlocked;                  // item paths, readable and changeable
  std::size_t locked = 0;                             // matches that stayed locked
};

// Every item of one set that has the service and, when given, the account. A locked default
// collection, and locked matches, are unlocked through the service first: the provider may
// show its own dialog for that.
FoundItems findItems(ServiceCall& call, ItemSet set, const std::string& service,
                     const std::optional<std::string>& account);

// Unlocks the collection at `path` when it is locked: statusSuccess once it is unlocked,
// statusNotAvailable when it stays locked.
keychain::Status unlockCollection(ServiceCall& call, const std::string& path);

// The secrets of these items, by path: those the service gave and the session could decode.
// One it could not decode drops the session (see ServiceCall::dropBrokenSession).
keychain::Status readSecrets(ServiceCall& call, const std::vector<std::string>& paths,
                             std::map<std::string, keychain::Bytes>& secrets);

// The "account" attribute of each item, by path; nothing for an item without one.
keychain::Status readAccounts(ServiceCall& call, const std::vector<std::string>& paths,
                              std::map<std::string, std::optional<std::string>>& accounts);

// `data` as the session's secret structure (oayays), floating; nullptr if it cannot be made.
GVariant* encodeSecret(ServiceCall& call, const keychain::Bytes& data);

// The properties of a new data-protection item (a{sv}), floating.
GVariant* newItemProperties(const std::string& service, const std::string& account,
                            const std::string& label);

// A NULL-terminated copy of the paths, for "ao" arguments.
glib::GUniquePtr<gchar*> objectPaths(const std::vector<std::string>& paths);

// The store's status for a failed call: statusNotAvailable when the service cannot be reached
// or is locked, statusFailure for anything else.
keychain::Status statusForError(const GError* error);

}  // namespace quendrix::platform::secret
