#pragma once

#include <memory>

#include "keychain/keychain_store.h"

namespace quendrix::platform::secret {

// The keychain store on the Secret Service of the session bus, through libsecret. The bus is the
// one DBUS_SESSION_BUS_ADDRESS names when the store is made; without it every call fails.
std::shared_ptr<keychain::KeychainStore> makeSecretServiceStore();

}  // namespace quendrix::platform::secret
