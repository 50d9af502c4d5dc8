/*
 * Lets every status pass and logs the first statusNotAvailable.
 */
#include "app/noted_keychain_store.h"

#include <utility>

namespace quendrix::app {

keychain::Status NotedKeychainStore::noted(keychain::Status status) {
  // The exchange comes last, so told_ flips only when there is a log to take the line.
  if (status == keychain::statusNotAvailable && log_ && !std::exchange(told_, true)) {
    log_->shellFailure("no keychain can be reached: the engine's secrets are unavailable");
  }
  return status;
}

}  // namespace quendrix::app
