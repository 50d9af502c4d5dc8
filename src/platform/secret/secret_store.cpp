#include "platform/secret/secret_store.h"

#include <cstdlib>
#include <string_view>

#include "keychain/item_access.h"
#include "platform/secret/item_sets.h"
#include "platform/secret/service_connection.h"

namespace quendrix::platform::secret {
namespace {

using keychain::Bytes;
using keychain::ItemQuery;
using keychain::ListedItem;
using keychain::NewItem;
using keychain::Status;
using keychain::statusFailure;
using keychain::statusItemNotFound;
using keychain::statusNotAvailable;
using keychain::statusSuccess;

constexpr const char* kItemInterface = "org.freedesktop.Secret.Item";

// D-Bus carries only UTF-8 strings, and attributes are C strings to most providers: a NUL
// inside an account would cut it short and address another item.
bool usableText(std::string_view text) {
  return text.find('\0') == std::string_view::npos &&
         g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

bool usableQuery(const ItemQuery& query) {
  return usableText(query.service) && usableText(query.account);
}

ItemSet setOf(const ItemQuery& query) {
  return query.dataProtection() ? ItemSet::dataProtection : ItemSet::login;
}

// Opens the call and finds the items the query addresses; the status is the first failure.
FoundItems openAndFind(ServiceCall& call, const ItemQuery& query) {
  if (const Status status = call.open(); status != statusSuccess) {
    return FoundItems{.status = status, .unlocked = {}, .locked = 0};
  }
  return findItems(call, setOf(query), query.service, query.account);
}

// The prompt path in a reply whose value starts with one ("(o)" or "(oo)" after the item).
std::string promptOf(const MethodReply& reply) {
  const gsize last = g_variant_n_children(reply.value.get()) - 1;
  const glib::GUniquePtr<GVariant> prompt(g_variant_get_child_value(reply.value.get(), last));
  return g_variant_get_string(prompt.get(), nullptr);
}

// What one try of an operation came to, and whether the service refused the session's secret
// in it.
struct Attempt {
  Status status = statusSuccess;
  bool sessionRefused = false;
};

// Runs `attempt`, and once more with a new session when the first found the session broken:
// the service refused a secret of ours as of no session, or a secret it sent would not decode
// (the attempt's reading drops the session then). The second try's answer stands.
template <typename Try>
Status onceMoreWithNewSession(ServiceCall& call, Try attempt) {
  const Attempt first = attempt();
  if (first.sessionRefused) {
    call.dropBrokenSession();
  }
  if (!call.droppedBrokenSession()) {
    return first.status;
  }
  return attempt().status;
}

// A reply's outcome, and whether a failure was the service refusing the session.
Attempt outcomeOf(ServiceCall& call, const MethodReply& reply) {
  if (reply.value) {
    return {};
  }
  return {call.statusOf(reply), call.refusedSession(reply)};
}

// The first failure among the replies; success when there is none.
Attempt firstFailure(ServiceCall& call, const std::vector<MethodReply>& replies) {
  for (const auto& reply : replies) {
    if (!reply.value) {
      return outcomeOf(call, reply);
    }
  }
  return {};
}

// Accessibility: the Secret Service has no classes of its own. It is not stored; the lock
// state of the collection governs access instead, which is what "after first unlock" comes to
// on a desktop whose login keyring is unlocked at sign-in.
class SecretServiceStore final : public keychain::KeychainStore {
 public:
  SecretServiceStore(std::optional<std::string> busAddress, ServiceLimits limits)
      : connection_(std::move(busAddress), limits) {}

  Status copyData(const ItemQuery& query, Bytes& data) override {
    if (!usableQuery(query)) {
      return statusFailure;
    }
    ServiceCall call(connection_, connection_.limits().call);
    FoundItems found;
    std::map<std::string, Bytes> secrets;
    const Status status = onceMoreWithNewSession(call, [&]() -> Attempt {
      secrets.clear();
      found = openAndFind(call, query);
      if (found.status != statusSuccess) {
        return {found.status};
      }
      return {readSecrets(call, found.unlocked, secrets)};
    });
    if (status != statusSuccess) {
      return status;
    }
    for (const auto& path : found.unlocked) {
      if (auto secret = secrets.find(path); secret != secrets.end()) {
        data = std::move(secret->second);
        return statusSuccess;
      }
    }
    return statusItemNotFound;
  }

  Status updateData(const ItemQuery& query, const Bytes& data) override {
    if (!usableQuery(query)) {
      return statusFailure;
    }
    ServiceCall call(connection_, connection_.limits().call);
    return onceMoreWithNewSession(call, [&]() -> Attempt {
      FoundItems found = openAndFind(call, query);
      if (found.status != statusSuccess) {
        return {found.status};
      }
      if (const Status reach = keychain::updateReach(found.unlocked.size(), found.locked);
          reach != statusSuccess) {
        return {reach};
      }
      std::vector<MethodCall> calls;
      for (const auto& path : found.unlocked) {
        GVariant* secret = encodeSecret(call, data);
        if (!secret) {
          return {statusFailure};
        }
        calls.push_back(
            {path, kItemInterface, "SetSecret", g_variant_new("(@(oayays))", secret), nullptr});
      }
      return firstFailure(call, call.call(std::move(calls)));
    });
  }

  Status add(const NewItem& item) override {
    if (!keychain::mayAdd(item.query)) {
      return statusFailure;
    }
    if (!usableQuery(item.query) || !usableText(item.label)) {
      return statusFailure;
    }
    ServiceCall call(connection_, connection_.limits().call);
    MethodReply reply;
    // The item of a second try replaces whatever the refused one left.
    const Status status = onceMoreWithNewSession(call, [&]() -> Attempt {
      if (const Status opened = call.open(); opened != statusSuccess) {
        return {opened};
      }
      const auto collection = call.defaultCollection();
      // No default collection: making one is the desktop's business, not a key store's.
      if (!collection || collection->empty()) {
        return {statusNotAvailable};
      }
      if (const Status unlocked = unlockCollection(call, *collection); unlocked != statusSuccess) {
        return {unlocked};
      }
      GVariant* secret = encodeSecret(call, item.data);
      if (!secret) {
        return {statusFailure};
      }
      reply = call.call(
          {*collection, "org.freedesktop.Secret.Collection", "CreateItem",
           g_variant_new("(@a{sv}@(oayays)b)",
                         newItemProperties(item.query.service, item.query.account, item.label),
                         secret, TRUE),
           G_VARIANT_TYPE("(oo)")});
      return outcomeOf(call, reply);
    });
    if (status != statusSuccess) {
      return status;
    }
    // Some providers confirm every new item through a prompt.
    return call.prompt(promptOf(reply)).completed ? statusSuccess : statusFailure;
  }

  Status remove(const ItemQuery& query) override {
    if (!usableQuery(query)) {
      return statusFailure;
    }
    ServiceCall call(connection_, connection_.limits().call);
    FoundItems found = openAndFind(call, query);
    if (found.status != statusSuccess) {
      return found.status;
    }
    std::vector<MethodCall> calls;
    for (const auto& path : found.unlocked) {
      calls.push_back({path, kItemInterface, "Delete", nullptr, G_VARIANT_TYPE("(o)")});
    }
    Status status = statusSuccess;
    for (const auto& reply : call.call(std::move(calls))) {
      if (!reply.value) {
        status = call.statusOf(reply);
      } else if (!call.prompt(promptOf(reply)).completed) {
        status = statusFailure;
      }
    }
    if (status != statusSuccess) {
      return status;
    }
    return keychain::removalStatus(found.unlocked.size(), found.locked);
  }

  Status listLoginItems(const std::string& serviceName, std::vector<ListedItem>& items) override {
    items.clear();
    if (!usableText(serviceName)) {
      return statusFailure;
    }
    ServiceCall call(connection_, connection_.limits().listing);
    FoundItems found;
    std::map<std::string, std::optional<std::string>> accounts;
    std::map<std::string, Bytes> secrets;
    const Status status = onceMoreWithNewSession(call, [&]() -> Attempt {
      accounts.clear();
      secrets.clear();
      if (const Status opened = call.open(); opened != statusSuccess) {
        return {opened};
      }
      found = findItems(call, ItemSet::login, serviceName, std::nullopt);
      if (found.status != statusSuccess) {
        return {found.status};
      }
      if (found.unlocked.empty()) {
        return {statusItemNotFound};
      }
      if (const Status read = readAccounts(call, found.unlocked, accounts); read != statusSuccess) {
        return {read};
      }
      return {readSecrets(call, found.unlocked, secrets)};
    });
    if (status != statusSuccess) {
      return status;
    }
    for (const auto& path : found.unlocked) {
      ListedItem listed{accounts[path], std::nullopt};
      if (auto secret = secrets.find(path); secret != secrets.end()) {
        listed.data = std::move(secret->second);
      }
      items.push_back(std::move(listed));
    }
    return statusSuccess;
  }

 private:
  // The port's callers run on one queue; nothing else touches the connection.
  ServiceConnection connection_;
};

}  // namespace

std::shared_ptr<keychain::KeychainStore> makeSecretServiceStore(ServiceLimits limits) {
  std::optional<std::string> busAddress;
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
    busAddress = address;
  }
  return std::make_shared<SecretServiceStore>(std::move(busAddress), limits);
}

std::shared_ptr<keychain::KeychainStore> makeSecretServiceStore() {
  return makeSecretServiceStore(ServiceLimits{});
}

}  // namespace quendrix::platform::secret
