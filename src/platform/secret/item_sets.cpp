/*
 * Searches, unlocks, reads and encodes Secret Service items, and maps call errors to the store's
 * statuses. Everything goes through a ServiceCall, which brings the time budget, the session and
 * the remembered default collection; it has to be opened first, since secrets are encoded and
 * decoded with its session. A lookup unlocks the default collection, searches by attributes and
 * then tries to unlock the locked matches; the paths it returns feed readSecrets and readAccounts.
 * The macro stands before the libsecret include because it opens the library's unstable API, which
 * holds the session and encoding functions.
 */
#define SECRET_API_SUBJECT_TO_CHANGE
#include "platform/secret/item_sets.h"

#include <libsecret/secret.h>

#include <algorithm>
#include <set>
#include <string_view>

#include "platform/secret/secret_ptr.h"
#include "platform/secret/service_connection.h"

namespace quendrix::platform::secret {
namespace {

using keychain::Status;
using keychain::statusFailure;
using keychain::statusNotAvailable;
using keychain::statusSuccess;

constexpr const char* kServicePath = "/org/freedesktop/secrets";
constexpr const char* kServiceInterface = "org.freedesktop.Secret.Service";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
// Calls sent together at most, so that one operation never floods the service.
constexpr std::size_t kBatch = 64;

// The builder copies names and values, so the entries may be temporaries. Values pass as C strings
// and would end at a NUL; the store rejects such text before it gets here. The table is floating,
// for the consumer to take.
GVariant* attributeTable(const std::vector<std::pair<const char*, std::string>>& entries) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{ss}"));
  for (const auto& [name, value] : entries) {
    g_variant_builder_add(&builder, "{ss}", name, value.c_str());
  }
  return g_variant_builder_end(&builder);
}

// The "@" takes over the floating table. The reply holds two path arrays, unlocked matches first,
// then locked ones.
MethodCall search(GVariant* attributes) {
  return {kServicePath, kServiceInterface, "SearchItems", g_variant_new("(@a{ss})", attributes),
          G_VARIANT_TYPE("(aoao)")};
}

struct Matches {
  std::vector<std::string> unlocked;
  std::vector<std::string> locked;
};

// The reply must hold a value; findItems checks that first. "^ao" hands over newly allocated
// arrays, so the paths are copied into strings before the arrays are freed.
Matches matchesOf(const MethodReply& reply) {
  Matches matches;
  gchar** unlocked = nullptr;
  gchar** locked = nullptr;
  g_variant_get(reply.value.get(), "(^ao^ao)", &unlocked, &locked);
  const glib::GUniquePtr<gchar*> unlockedOwned(unlocked);
  const glib::GUniquePtr<gchar*> lockedOwned(locked);
  for (gchar** path = unlocked; path && *path; ++path) {
    matches.unlocked.emplace_back(*path);
  }
  for (gchar** path = locked; path && *path; ++path) {
    matches.locked.emplace_back(*path);
  }
  return matches;
}

// Keeps the order of `paths`: {a, b, c} without {b} gives {a, c}. Removed paths that are not there
// are ignored.
std::vector<std::string> without(const std::vector<std::string>& paths,
                                 const std::vector<std::string>& removed) {
  const std::set<std::string> drop(removed.begin(), removed.end());
  std::vector<std::string> kept;
  for (const auto& path : paths) {
    if (!drop.contains(path)) {
      kept.push_back(path);
    }
  }
  return kept;
}

// Valid UTF-8 without NUL goes as text, which providers show as a password; anything else as
// bytes, which every provider keeps exactly (some cut text at a NUL or replace bad UTF-8).
const char* contentTypeOf(const keychain::Bytes& data) {
  const auto* text = reinterpret_cast<const gchar*>(data.data());
  // Empty data counts as text; its data() may be null, hence the literal. The bytes 61 00 62 go as
  // octets because of the NUL, and so does a lone FF, which is not UTF-8.
  const bool plain =
      std::find(data.begin(), data.end(), 0) == data.end() &&
      g_utf8_validate(data.empty() ? "" : text, static_cast<gssize>(data.size()), nullptr);
  return plain ? "text/plain" : "application/octet-stream";
}

// Asks the service to unlock the collection when its Locked property says it is locked.
Status askToUnlock(ServiceCall& call, const std::string& path) {
  const MethodReply reply =
      call.call({path, kProperties, "Get",
                 g_variant_new("(ss)", "org.freedesktop.Secret.Collection", "Locked"),
                 G_VARIANT_TYPE("(v)")});
  if (!reply.value) {
    return call.statusOf(reply);
  }
  GVariant* value = nullptr;
  g_variant_get(reply.value.get(), "(v)", &value);
  const glib::GUniquePtr<GVariant> locked(value);
  // A Locked property of an unexpected type is treated as unlocked, and the search goes ahead.
  if (!g_variant_is_of_type(locked.get(), G_VARIANT_TYPE_BOOLEAN) ||
      !g_variant_get_boolean(locked.get())) {
    return statusSuccess;
  }
  const auto unlocked = call.unlock({path});
  // A refused or dismissed unlock shows only as the path missing from the list, so the list
  // decides the outcome.
  return std::find(unlocked.begin(), unlocked.end(), path) != unlocked.end() ? statusSuccess
                                                                             : statusNotAvailable;
}

}  // namespace

glib::GUniquePtr<gchar*> objectPaths(const std::vector<std::string>& paths) {
  // One slot more than the paths, all zeroed: the last stays NULL as the terminator, and an empty
  // list gives just that.
  glib::GUniquePtr<gchar*> strings(g_new0(gchar*, paths.size() + 1));
  for (std::size_t i = 0; i < paths.size(); ++i) {
    strings.get()[i] = g_strdup(paths[i].c_str());
  }
  return strings;
}

Status unlockCollection(ServiceCall& call, const std::string& path) {
  // An alias that could not be read compares unequal to any path, so the collection is then asked
  // about directly.
  const bool isDefault = call.defaultCollection() == path;
  // A recent look at the default collection saves the round trip for its Locked property.
  if (isDefault && call.defaultSeenUnlocked()) {
    return statusSuccess;
  }
  const Status status = askToUnlock(call, path);
  // Noted on success alone, so a collection that stayed locked is asked about again next time.
  if (isDefault && status == statusSuccess) {
    call.noteDefaultUnlocked();
  }
  return status;
}

FoundItems findItems(ServiceCall& call, ItemSet set, const std::string& service,
                     const std::optional<std::string>& account) {
  FoundItems found;
  // A locked default collection comes first: some providers answer a search of it with
  // nothing, or with a dialog of their own inside the call, instead of its locked items.
  const auto collection = call.defaultCollection();
  // No value means the alias could not be read, which ends the search. An empty path means there
  // is no default collection; the search still runs, as other collections may hold matches.
  if (!collection) {
    found.status = statusNotAvailable;
    return found;
  }
  if (!collection->empty()) {
    if (const Status status = unlockCollection(call, *collection); status != statusSuccess) {
      found.status = status;
      return found;
    }
  }

  std::vector<std::pair<const char*, std::string>> attributes{{"service", service}};
  // Without an account the search matches on the service alone, so items with different accounts,
  // or none, are found.
  if (account) {
    attributes.emplace_back("account", *account);
  }
  auto keyAttributes = attributes;
  // The key schema's search goes first for both sets, so replies[0] is always its answer and
  // replies[1], when there is one, the wider search's.
  keyAttributes.emplace_back("xdg:schema", kKeySchemaName);
  std::vector<MethodCall> searches;
  searches.push_back(search(attributeTable(keyAttributes)));
  // The login set is every match but the key schema's: both searches at once.
  if (set == ItemSet::login) {
    searches.push_back(search(attributeTable(attributes)));
  }
  auto replies = call.call(std::move(searches));
  for (const auto& reply : replies) {
    if (!reply.value) {
      found.status = call.statusOf(reply);
      return found;
    }
  }
  Matches matches = matchesOf(replies[0]);
  if (set == ItemSet::login) {
    // The wider search also returns the key items. With a, b and c found and b a key item, the
    // login set is a and c.
    const Matches keys = std::move(matches);
    matches = matchesOf(replies[1]);
    matches.unlocked = without(matches.unlocked, keys.unlocked);
    matches.locked = without(matches.locked, keys.locked);
  }

  found.unlocked = std::move(matches.unlocked);
  if (!matches.locked.empty()) {
    const auto unlocked = call.unlock(matches.locked);
    // The service may unlock just some of the matches: of three locked paths with two unlocked,
    // two join the result and `locked` becomes 1.
    const std::set<std::string> now(unlocked.begin(), unlocked.end());
    for (const auto& path : matches.locked) {
      if (now.contains(path)) {
        found.unlocked.push_back(path);
      } else {
        // Counted rather than dropped, since updates and removals weigh this count in their
        // status.
        ++found.locked;
      }
    }
  }
  return found;
}

Status readSecrets(ServiceCall& call, const std::vector<std::string>& paths,
                   std::map<std::string, keychain::Bytes>& secrets) {
  std::vector<MethodCall> calls;
  // One GetSecrets call carries up to kBatch paths, and all the calls are then sent together: 150
  // paths make calls of 64, 64 and 22. No paths make no calls, and the result is success with
  // nothing added.
  for (std::size_t start = 0; start < paths.size(); start += kBatch) {
    const std::vector<std::string> batch(
        paths.begin() + static_cast<std::ptrdiff_t>(start),
        paths.begin() + static_cast<std::ptrdiff_t>(std::min(paths.size(), start + kBatch)));
    // "^ao" copies the paths, so the temporary array need only last for this statement. The
    // session path tells the service which session to encode the secrets for.
    calls.push_back({kServicePath, kServiceInterface, "GetSecrets",
                     g_variant_new("(^ao@o)", objectPaths(batch).get(),
                                   g_variant_new_object_path(call.sessionPath())),
                     G_VARIANT_TYPE("(a{o(oayays)})")});
  }
  bool undecodable = false;
  for (const auto& reply : call.call(std::move(calls))) {
    if (!reply.value) {
      // Secrets from earlier replies are already in the map here, so its content means nothing
      // unless the status is success.
      return call.statusOf(reply);
    }
    GVariantIter* iter = nullptr;
    g_variant_get(reply.value.get(), "(a{o(oayays)})", &iter);
    const gchar* path = nullptr;
    GVariant* encoded = nullptr;
    // The loop function releases the previous `encoded` at each step and at the end, so `continue`
    // is fine, but leaving the loop early would leak it. `path` is borrowed from the reply and is
    // copied when it becomes a map key.
    while (g_variant_iter_loop(iter, "{&o@(oayays)}", &path, &encoded)) {
      glib::GUniquePtr<SecretValue> value(
          secret_service_decode_dbus_secret(call.session(), encoded));
      if (!value) {
        undecodable = true;
        continue;
      }
      gsize length = 0;
      const auto* bytes =
          reinterpret_cast<const std::uint8_t*>(secret_value_get(value.get(), &length));
      // The length comes with the bytes, so NULs inside a secret survive. A null pointer is stored
      // as an empty secret.
      secrets[path] = bytes ? keychain::Bytes(bytes, bytes + length) : keychain::Bytes{};
    }
    g_variant_iter_free(iter);
  }
  // Dropped after the loops, because the remaining secrets are still decoded with this session.
  // The status stays success: it is the dropped session that makes the store run its attempt
  // again.
  if (undecodable) {
    call.dropBrokenSession();
  }
  return statusSuccess;
}

Status readAccounts(ServiceCall& call, const std::vector<std::string>& paths,
                    std::map<std::string, std::optional<std::string>>& accounts) {
  // Each item needs a call of its own, so these go in rounds of kBatch, each finished before the
  // next starts.
  for (std::size_t start = 0; start < paths.size(); start += kBatch) {
    const std::size_t end = std::min(paths.size(), start + kBatch);
    std::vector<MethodCall> calls;
    for (std::size_t i = start; i < end; ++i) {
      calls.push_back({paths[i], kProperties, "Get",
                       g_variant_new("(ss)", "org.freedesktop.Secret.Item", "Attributes"),
                       G_VARIANT_TYPE("(v)")});
    }
    const auto replies = call.call(std::move(calls));
    for (std::size_t i = start; i < end; ++i) {
      // Replies count from the start of the round: item 70 belongs to the round starting at 64, so
      // its reply is number 6.
      const MethodReply& reply = replies[i - start];
      if (!reply.value) {
        return call.statusOf(reply);
      }
      GVariant* value = nullptr;
      g_variant_get(reply.value.get(), "(v)", &value);
      const glib::GUniquePtr<GVariant> table(value);
      const gchar* account = nullptr;
      // "&s" borrows the text from the table, so it is copied before the table is released.
      if (g_variant_is_of_type(table.get(), G_VARIANT_TYPE("a{ss}")) &&
          g_variant_lookup(table.get(), "account", "&s", &account)) {
        accounts[paths[i]] = std::string(account);
      } else {
        // Stored explicitly, so that each path read has an entry and a missing account differs
        // from an empty one.
        accounts[paths[i]] = std::nullopt;
      }
    }
  }
  return statusSuccess;
}

// The length is passed along with the bytes, so NULs inside the data are kept, and the content
// type travels with the secret. Empty data uses a literal in place of a pointer that may be null.
GVariant* encodeSecret(ServiceCall& call, const keychain::Bytes& data) {
  const char* bytes = data.empty() ? "" : reinterpret_cast<const char*>(data.data());
  const glib::GUniquePtr<SecretValue> value(
      secret_value_new(bytes, static_cast<gssize>(data.size()), contentTypeOf(data)));
  return secret_service_encode_dbus_secret(call.session(), value.get());
}

GVariant* newItemProperties(const std::string& service, const std::string& account,
                            const std::string& label) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&builder, "{sv}", "org.freedesktop.Secret.Item.Label",
                        g_variant_new_string(label.c_str()));
  // These attribute names must match the ones findItems searches for. Without the schema entry a
  // new item would miss the data-protection set and turn up in the login set.
  g_variant_builder_add(
      &builder, "{sv}", "org.freedesktop.Secret.Item.Attributes",
      attributeTable({{"xdg:schema", kKeySchemaName}, {"service", service}, {"account", account}}));
  return g_variant_builder_end(&builder);
}

// The checks run from the most specific to the general. No error at all counts as a failure.
Status statusForError(const GError* error) {
  if (!error) {
    return statusFailure;
  }
  if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED) {
    return statusNotAvailable;
  }
  // A locked error that GLib has not mapped to SECRET_ERROR arrives as a generic G_IO_ERROR code,
  // which the switch below would report as a failure, so its D-Bus name is looked at first.
  if (g_dbus_error_is_remote_error(error)) {
    const glib::GUniquePtr<gchar> name(g_dbus_error_get_remote_error(error));
    if (name && std::string_view(name.get()) == "org.freedesktop.Secret.Error.IsLocked") {
      return statusNotAvailable;
    }
  }
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      // ServiceCall::call itself makes up the closed and timed-out errors, when the service has no
      // owner or the budget is spent.
      case G_IO_ERROR_CLOSED:
      case G_IO_ERROR_TIMED_OUT:
      case G_IO_ERROR_CONNECTION_CLOSED:
      case G_IO_ERROR_CANCELLED:
        return statusNotAvailable;
      default:
        return statusFailure;
    }
  }
  if (error->domain == G_DBUS_ERROR) {
    switch (error->code) {
      // These codes mean that nobody owns the name, no answer came or the bus is gone, as opposed
      // to a service that answered with a refusal.
      case G_DBUS_ERROR_SERVICE_UNKNOWN:
      case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
      case G_DBUS_ERROR_NO_REPLY:
      case G_DBUS_ERROR_TIMEOUT:
      case G_DBUS_ERROR_TIMED_OUT:
      case G_DBUS_ERROR_DISCONNECTED:
      case G_DBUS_ERROR_NO_SERVER:
        return statusNotAvailable;
      default:
        return statusFailure;
    }
  }
  return statusFailure;
}

}  // namespace quendrix::platform::secret
