#pragma once

#include <cstddef>

#include "keychain/keychain_store.h"

namespace quendrix::keychain {

// Nothing is ever written to the login set: only a data-protection item may be added.
bool mayAdd(const ItemQuery& query);

// Whether a change to the items a query found may go ahead (statusSuccess), given how many of
// them are unlocked and how many stayed locked. A locked item is not available: it cannot be
// changed, and it is not "not found" either, which would have the caller add a second one.
Status updateReach(std::size_t unlocked, std::size_t locked);

// What a removal came to once the unlocked matches are deleted: a locked match is still there,
// so the account is not gone; no match at all is not found.
Status removalStatus(std::size_t unlocked, std::size_t locked);

}  // namespace quendrix::keychain
