#include "platform/secret/item_sets.h"

#include <cstring>

#include "platform/secret/secret_ptr.h"

namespace quendrix::platform::secret {
namespace {

SecretSchema makeKeySchema() {
  SecretSchema schema{};
  schema.name = kKeySchemaName;
  schema.flags = SECRET_SCHEMA_NONE;
  schema.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
  schema.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
  return schema;
}

bool hasKeySchema(SecretItem* item) {
  platform::glib::GUniquePtr<gchar> name(secret_item_get_schema_name(item));
  return name && std::strcmp(name.get(), kKeySchemaName) == 0;
}

}  // namespace

const SecretSchema& keySchema() {
  static const SecretSchema schema = makeKeySchema();
  return schema;
}

platform::glib::GUniquePtr<GHashTable> itemAttributes(const std::string& service,
                                                      const std::optional<std::string>& account) {
  platform::glib::GUniquePtr<GHashTable> attributes(
      g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
  g_hash_table_insert(attributes.get(), g_strdup("service"), g_strdup(service.c_str()));
  if (account) {
    g_hash_table_insert(attributes.get(), g_strdup("account"), g_strdup(account->c_str()));
  }
  return attributes;
}

FoundItems findItems(SecretService* service, bool dataProtection, const std::string& serviceName,
                     const std::optional<std::string>& account) {
  FoundItems found;
  const auto attributes = itemAttributes(serviceName, account);
  platform::glib::GErrorSlot error;
  // The login set has no schema to match: every schema but the key schema belongs to it.
  auto items = platform::glib::adoptObjectList<SecretItem>(secret_service_search_sync(
      service, dataProtection ? &keySchema() : nullptr, attributes.get(),
      SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr, error.out()));
  if (error.get()) {
    found.status = statusForError(error.get());
    return found;
  }
  for (auto& item : items) {
    if (hasKeySchema(item.get()) != dataProtection)
      continue;
    if (secret_item_get_locked(item.get())) {
      ++found.locked;
    } else {
      found.unlocked.push_back(std::move(item));
    }
  }
  return found;
}

keychain::Status statusForError(const GError* error) {
  if (!error)
    return keychain::statusFailure;
  if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED) {
    return keychain::statusNotAvailable;
  }
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CLOSED:
      case G_IO_ERROR_TIMED_OUT:
      case G_IO_ERROR_CONNECTION_CLOSED:
        return keychain::statusNotAvailable;
      default:
        return keychain::statusFailure;
    }
  }
  if (error->domain == G_DBUS_ERROR) {
    switch (error->code) {
      case G_DBUS_ERROR_SERVICE_UNKNOWN:
      case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
      case G_DBUS_ERROR_NO_REPLY:
      case G_DBUS_ERROR_TIMEOUT:
      case G_DBUS_ERROR_TIMED_OUT:
      case G_DBUS_ERROR_DISCONNECTED:
      case G_DBUS_ERROR_NO_SERVER:
        return keychain::statusNotAvailable;
      default:
        return keychain::statusFailure;
    }
  }
  return keychain::statusFailure;
}

std::optional<keychain::Bytes> itemData(SecretItem* item) {
  platform::glib::GUniquePtr<SecretValue> value(secret_item_get_secret(item));
  if (!value)
    return std::nullopt;
  gsize length = 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(secret_value_get(value.get(), &length));
  if (!bytes)
    return keychain::Bytes{};
  return keychain::Bytes(bytes, bytes + length);
}

}  // namespace quendrix::platform::secret
