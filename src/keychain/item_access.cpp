/*
 * Decides what may be added, and turns counts of unlocked and locked matches into a status.
 */
#include "keychain/item_access.h"

namespace quendrix::keychain {

bool mayAdd(const ItemQuery& query) {
  return query.dataProtection();
}

Status updateReach(std::size_t unlocked, std::size_t locked) {
  // One unlocked match is enough: with 1 unlocked and 2 locked this succeeds, while
  // removalStatus() gives statusNotAvailable.
  if (unlocked > 0) {
    return statusSuccess;
  }
  return locked > 0 ? statusNotAvailable : statusItemNotFound;
}

Status removalStatus(std::size_t unlocked, std::size_t locked) {
  if (locked > 0) {
    return statusNotAvailable;
  }
  return unlocked > 0 ? statusSuccess : statusItemNotFound;
}

}  // namespace quendrix::keychain
