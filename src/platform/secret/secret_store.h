#pragma once

#include <memory>
#include <optional>
#include <string>

#include "keychain/keychain_store.h"
#include "platform/secret/service_limits.h"

namespace quendrix::platform::secret {

// The keychain store on the Secret Service of the session bus that DBUS_SESSION_BUS_ADDRESS
// names when the store is made; without one every call fails at once.
std::shared_ptr<keychain::KeychainStore> makeSecretServiceStore();

// The same, waiting on the service within `limits`.
std::shared_ptr<keychain::KeychainStore> makeSecretServiceStore(ServiceLimits limits);

}  // namespace quendrix::platform::secret
