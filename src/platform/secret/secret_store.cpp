#include "platform/secret/secret_store.h"

#include <cstdlib>
#include <string_view>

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
  if (const Status status = call.open(); status != statusSuccess)
    return FoundItems{.status = status, .unlocked = {}, .locked = 0};
  return findItems(call, setOf(query), query.service, query.account);
}

// The prompt path in a reply whose value starts with one ("(o)" or "(oo)" after the item).
std::string promptOf(const MethodReply& reply) {
  const gsize last = g_variant_n_children(reply.value.get()) - 1;
  const glib::GUniquePtr<GVariant> prompt(g_variant_get_child_value(reply.value.get(), last));
  return g_variant_get_string(prompt.get(), nullptr);
}

// Accessibility: the Secret Service has no classes of its own. It is not stored; the lock
// state of the collection governs access instead, which is what "after first unlock" comes to
// on a desktop whose login keyring is unlocked at sign-in.
class SecretServiceStore final : public keychain::KeychainStore {
 public:
  SecretServiceStore(std::optional<std::string> busAddress, ServiceLimits limits)
      : connection_(std::move(busAddress), limits) {}

  Status copyData(const ItemQuery& query, Bytes& data) override {
    if (!usableQuery(query))
      return statusFailure;
    ServiceCall call(connection_, connection_.limits().call);
    FoundItems found;
    std::map<std::string, Bytes> secrets;
    // Once more with a new session when the first could not decode what it read.
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (attempt > 0 && !call.droppedBrokenSession())
        break;
      secrets.clear();
      found = openAndFind(call, query);
      if (found.status != statusSuccess)
        return found.status;
      if (const Status status = readSecrets(call, found.unlocked, secrets);
          status != statusSuccess) {
        return status;
      }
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
    if (!usableQuery(query))
      return statusFailure;
    ServiceCall call(connection_, connection_.limits().call);
    // Once more with a new session when the service refused the first one's secrets.
    for (int attempt = 0;; ++attempt) {
      FoundItems found = openAndFind(call, query);
      if (found.status != statusSuccess)
        return found.status;
      // An item that exists but stays locked cannot be changed; it is not "not found" either,
      // which would have the caller add a second one.
      if (found.unlocked.empty())
        return found.locked ? statusNotAvailable : statusItemNotFound;
      std::vector<MethodCall> calls;
      for (const auto& path : found.unlocked) {
        GVariant* secret = encodeSecret(call, data);
        if (!secret)
          return statusFailure;
        calls.push_back(
            {path, kItemInterface, "SetSecret", g_variant_new("(@(oayays))", secret), nullptr});
      }
      Status status = statusSuccess;
      bool refused = false;
      for (const auto& reply : call.call(std::move(calls))) {
        if (!reply.value && status == statusSuccess) {
          status = call.statusOf(reply);
          refused = call.refusedSession(reply);
        }
      }
      if (status == statusSuccess || !refused || attempt > 0)
        return status;
      call.dropBrokenSession();
    }
  }

  Status add(const NewItem& item) override {
    // Nothing is ever written to the login set.
    if (!item.query.dataProtection())
      return statusFailure;
    if (!usableQuery(item.query) || !usableText(item.label))
      return statusFailure;
    ServiceCall call(connection_, connection_.limits().call);
    MethodReply reply;
    // Once more with a new session when the service refused the first one's secret; the item
    // replaces whatever the refused attempt left.
    for (int attempt = 0;; ++attempt) {
      if (const Status status = call.open(); status != statusSuccess)
        return status;
      const auto collection = call.defaultCollection();
      // No default collection: making one is the desktop's business, not a key store's.
      if (!collection || collection->empty())
        return statusNotAvailable;
      if (const Status status = unlockCollection(call, *collection); status != statusSuccess)
        return status;
      GVariant* secret = encodeSecret(call, item.data);
      if (!secret)
        return statusFailure;
      reply = call.call(
          {*collection, "org.freedesktop.Secret.Collection", "CreateItem",
           g_variant_new("(@a{sv}@(oayays)b)",
                         newItemProperties(item.query.service, item.query.account, item.label),
                         secret, TRUE),
           G_VARIANT_TYPE("(oo)")});
      if (reply.value)
        break;
      if (!call.refusedSession(reply) || attempt > 0)
        return call.statusOf(reply);
      call.dropBrokenSession();
    }
    // Some providers confirm every new item through a prompt.
    return call.prompt(promptOf(reply)).completed ? statusSuccess : statusFailure;
  }

  Status remove(const ItemQuery& query) override {
    if (!usableQuery(query))
      return statusFailure;
    ServiceCall call(connection_, connection_.limits().call);
    FoundItems found = openAndFind(call, query);
    if (found.status != statusSuccess)
      return found.status;
    std::vector<MethodCall> calls;
    for (const auto& path : found.unlocked)
      calls.push_back({path, kItemInterface, "Delete", nullptr, G_VARIANT_TYPE("(o)")});
    Status status = statusSuccess;
    for (const auto& reply : call.call(std::move(calls))) {
      if (!reply.value) {
        status = call.statusOf(reply);
      } else if (!call.prompt(promptOf(reply)).completed) {
        status = statusFailure;
      }
    }
    if (status != statusSuccess)
      return status;
    // A locked match is still there: the account is not gone.
    if (found.locked)
      return statusNotAvailable;
    return found.unlocked.empty() ? statusItemNotFound : statusSuccess;
  }

  Status listLoginItems(const std::string& serviceName, std::vector<ListedItem>& items) override {
    items.clear();
    if (!usableText(serviceName))
      return statusFailure;
    ServiceCall call(connection_, connection_.limits().listing);
    FoundItems found;
    std::map<std::string, std::optional<std::string>> accounts;
    std::map<std::string, Bytes> secrets;
    // Once more with a new session when the first could not decode what it read.
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (attempt > 0 && !call.droppedBrokenSession())
        break;
      accounts.clear();
      secrets.clear();
      if (const Status status = call.open(); status != statusSuccess)
        return status;
      found = findItems(call, ItemSet::login, serviceName, std::nullopt);
      if (found.status != statusSuccess)
        return found.status;
      if (found.unlocked.empty())
        return statusItemNotFound;
      if (const Status status = readAccounts(call, found.unlocked, accounts);
          status != statusSuccess) {
        return status;
      }
      if (const Status status = readSecrets(call, found.unlocked, secrets);
          status != statusSuccess) {
        return status;
      }
    }
    for (const auto& path : found.unlocked) {
      ListedItem listed{accounts[path], std::nullopt};
      if (auto secret = secrets.find(path); secret != secrets.end())
        listed.data = std::move(secret->second);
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
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
    busAddress = address;
  return std::make_shared<SecretServiceStore>(std::move(busAddress), limits);
}

std::shared_ptr<keychain::KeychainStore> makeSecretServiceStore() {
  return makeSecretServiceStore(ServiceLimits{});
}

}  // namespace quendrix::platform::secret
