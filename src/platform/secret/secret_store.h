#pragma once

#include <memory>

#include "keychain/keychain_store.h"

namespace quendrix::secret {

// The keychain store on the Secret Service of the session bus, through libsecret.
std::shared_ptr<keychain::KeychainStore> makeSecretServiceStore();

}  // namespace quendrix::secret
