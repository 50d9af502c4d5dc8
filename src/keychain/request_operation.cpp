// What each request does, on the bridge's queue.
#include "keychain/keychain_bridge.h"

namespace quendrix::keychain {

namespace {

bool removed(Status status) {
  return status == statusSuccess || status == statusItemNotFound;
}

}  // namespace

void KeychainBridge::perform(const Request& request, Reply& reply) {
  if (request.op == "set") {
    if (request.value) {
      reply.ok = set(request.account, *request.value);
    }
    return;
  }
  if (request.op == "get") {
    if (auto value = copy(request.account, true)) {
      reply.ok = true;
      reply.value = std::move(value);
      return;
    }
    auto value = copy(request.account, false);
    if (!value) {
      return;
    }
    // Found only in the login item set: move it on demand. The answer stands even when the
    // move fails, and the login item is removed only once the value is stored.
    if (set(request.account, *value)) {
      remove(request.account, false);  // status ignored
    }
    reply.ok = true;
    reply.value = std::move(value);
    return;
  }
  if (request.op == "delete") {
    // Both removals are always attempted.
    const Status fromDataProtection = remove(request.account, true);
    const Status fromLogin = remove(request.account, false);
    reply.ok = removed(fromDataProtection) && removed(fromLogin);
  }
}

}  // namespace quendrix::keychain
