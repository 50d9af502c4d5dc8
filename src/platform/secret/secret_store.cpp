#include "platform/secret/secret_store.h"

#include <cstdlib>
#include <mutex>
#include <string_view>

#include "platform/secret/item_sets.h"
#include "platform/secret/secret_ptr.h"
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
using platform::glib::GErrorSlot;
using platform::glib::GUniquePtr;

// D-Bus carries only UTF-8 strings, and libsecret passes attributes on as C strings: a NUL
// inside an account would cut it short and address another item.
bool usableText(std::string_view text) {
  return text.find('\0') == std::string_view::npos &&
         g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

bool usableQuery(const ItemQuery& query) {
  return usableText(query.service) && usableText(query.account);
}

glib::GUniquePtr<SecretValue> makeValue(const Bytes& data) {
  const char* bytes = data.empty() ? "" : reinterpret_cast<const char*>(data.data());
  return glib::GUniquePtr<SecretValue>(
      secret_value_new(bytes, static_cast<gssize>(data.size()), "text/plain"));
}

std::optional<std::string> accountOf(SecretItem* item) {
  glib::GUniquePtr<GHashTable> attributes(secret_item_get_attributes(item));
  if (!attributes)
    return std::nullopt;
  const auto* account = static_cast<const gchar*>(g_hash_table_lookup(attributes.get(), "account"));
  if (!account)
    return std::nullopt;
  return std::string(account);
}

// Accessibility: the Secret Service has no classes of its own. It is not stored; the unlock
// state of the collection governs access instead, which is what "after first unlock" comes to
// on a desktop whose login keyring is unlocked at sign-in. Locked items are never read,
// changed or unlocked.
class SecretServiceStore final : public keychain::KeychainStore {
 public:
  explicit SecretServiceStore(std::optional<std::string> busAddress)
      : connection_(std::move(busAddress)) {}

  Status copyData(const ItemQuery& query, Bytes& data) override {
    if (!usableQuery(query))
      return statusFailure;
    return run([&](ServiceConnection::Call& call, SecretService* service) {
      FoundItems found = findItems(service, query.dataProtection(), query.service, query.account);
      if (found.status != statusSuccess)
        return failed(call, found.status);
      for (const auto& item : found.unlocked) {
        if (auto bytes = itemData(item.get())) {
          data = std::move(*bytes);
          return statusSuccess;
        }
      }
      return statusItemNotFound;
    });
  }

  Status updateData(const ItemQuery& query, const Bytes& data) override {
    if (!usableQuery(query))
      return statusFailure;
    return run([&](ServiceConnection::Call& call, SecretService* service) {
      FoundItems found = findItems(service, query.dataProtection(), query.service, query.account);
      if (found.status != statusSuccess)
        return failed(call, found.status);
      // An item that exists but is locked cannot be changed; it is not "not found" either,
      // which would have the caller add a second one.
      if (found.unlocked.empty())
        return found.locked ? statusNotAvailable : statusItemNotFound;
      const auto value = makeValue(data);
      for (const auto& item : found.unlocked) {
        glib::GErrorSlot error;
        if (!secret_item_set_secret_sync(item.get(), value.get(), nullptr, error.out())) {
          return failed(call, statusForError(error.get()));
        }
      }
      return statusSuccess;
    });
  }

  Status add(const NewItem& item) override {
    // Nothing is ever written to the login set.
    if (!item.query.dataProtection())
      return statusFailure;
    if (!usableQuery(item.query) || !usableText(item.label))
      return statusFailure;
    return run([&](ServiceConnection::Call& call, SecretService* service) {
      glib::GErrorSlot error;
      auto collection = platform::glib::adoptGRef(secret_collection_for_alias_sync(
          service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, error.out()));
      if (error.get())
        return failed(call, statusForError(error.get()));
      // No default collection, or a locked one: making or unlocking it would need a prompt.
      if (!collection || secret_collection_get_locked(collection.get())) {
        return statusNotAvailable;
      }
      const auto attributes = itemAttributes(item.query.service, item.query.account);
      const auto value = makeValue(item.data);
      auto created = platform::glib::adoptGRef(secret_item_create_sync(
          collection.get(), &keySchema(), attributes.get(), item.label.c_str(), value.get(),
          SECRET_ITEM_CREATE_REPLACE, nullptr, error.out()));
      if (!created)
        return failed(call, statusForError(error.get()));
      return statusSuccess;
    });
  }

  Status remove(const ItemQuery& query) override {
    if (!usableQuery(query))
      return statusFailure;
    return run([&](ServiceConnection::Call& call, SecretService* service) {
      FoundItems found = findItems(service, query.dataProtection(), query.service, query.account);
      if (found.status != statusSuccess)
        return failed(call, found.status);
      for (const auto& item : found.unlocked) {
        glib::GErrorSlot error;
        if (!secret_item_delete_sync(item.get(), nullptr, error.out())) {
          return failed(call, statusForError(error.get()));
        }
      }
      // A locked match is still there: the account is not gone.
      if (found.locked)
        return statusNotAvailable;
      return found.unlocked.empty() ? statusItemNotFound : statusSuccess;
    });
  }

  Status listLoginItems(const std::string& serviceName, std::vector<ListedItem>& items) override {
    items.clear();
    if (!usableText(serviceName))
      return statusFailure;
    return run([&](ServiceConnection::Call& call, SecretService* service) {
      FoundItems found = findItems(service, false, serviceName, std::nullopt);
      if (found.status != statusSuccess)
        return failed(call, found.status);
      std::vector<ListedItem> listed;
      for (const auto& item : found.unlocked) {
        listed.push_back({accountOf(item.get()), itemData(item.get())});
      }
      if (listed.empty())
        return statusItemNotFound;
      items = std::move(listed);
      return statusSuccess;
    });
  }

 private:
  template <typename Operation>
  Status run(Operation&& operation) {
    std::lock_guard lock(mutex_);
    ServiceConnection::Call call(connection_);
    SecretService* service = call.service();
    if (!service)
      return statusNotAvailable;
    return operation(call, service);
  }

  // After an error the connection may be stale (a daemon that went away, a session it lost).
  static Status failed(ServiceConnection::Call& call, Status status) {
    call.reset();
    return status;
  }

  // The port's callers run on one queue; the lock only keeps overlapping callers apart, as
  // the connection's main context can be the thread default of one thread at a time.
  std::mutex mutex_;
  ServiceConnection connection_;
};

}  // namespace

std::shared_ptr<keychain::KeychainStore> makeSecretServiceStore() {
  std::optional<std::string> busAddress;
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
    busAddress = address;
  }
  return std::make_shared<SecretServiceStore>(std::move(busAddress));
}

}  // namespace quendrix::platform::secret
