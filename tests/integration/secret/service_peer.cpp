/*
 * A blocking D-Bus client that reads, writes, locks and unlocks what a Secret Service provider
 * holds. Provider requests go through call(), which connects on first use and again after the
 * connection has closed. Reading or writing a secret also needs session(), which keeps one session
 * path for as long as the same provider owns the bus name. Operations that may need the user's
 * consent return a prompt path, which goes to prompt() and is awaited on the private main context.
 * Failures come back as false, zero, an empty list or no value.
 */
#include "tests/integration/secret/service_peer.h"

#include <string_view>

namespace quendrix::testing {
namespace {

constexpr const char* kName = "org.freedesktop.secrets";
constexpr const char* kServicePath = "/org/freedesktop/secrets";
constexpr const char* kService = "org.freedesktop.Secret.Service";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr int kTimeoutMs = 10000;

// The result is floating, so the g_variant_new or builder call that takes it in also takes
// ownership. Giving the type up front lets an empty map become a valid empty a{ss}.
GVariant* table(const std::map<std::string, std::string>& attributes) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{ss}"));
  for (const auto& [name, value] : attributes) {
    g_variant_builder_add(&builder, "{ss}", name.c_str(), value.c_str());
  }
  return g_variant_builder_end(&builder);
}

// Copies the data by its size, so a secret with zero bytes inside it is kept whole.
GVariant* bytes(const std::string& data) {
  return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, data.data(), data.size(), 1);
}

// Lives on prompt()'s stack while the signal is awaited. The starting values mean that a prompt
// nobody answered never counts as accepted.
struct Completion {
  bool done = false;
  bool dismissed = true;
};

void onCompleted(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                 GVariant* parameters, gpointer data) {
  auto* completion = static_cast<Completion*>(data);
  // The "b" format writes a gboolean, which is wider than bool: the value must land here first,
  // not straight in the field.
  gboolean dismissed = TRUE;
  g_variant_get(parameters, "(bv)", &dismissed, nullptr);
  completion->dismissed = dismissed;
  completion->done = true;
}

gboolean setFlag(gpointer flag) {
  *static_cast<bool*>(flag) = true;
  return G_SOURCE_REMOVE;
}

}  // namespace

ServicePeer::ServicePeer(const std::string& address)
    : address_(address), context_(g_main_context_new()) {}

ServicePeer::~ServicePeer() {
  if (bus_) {
    g_dbus_connection_close_sync(bus_.get(), nullptr, nullptr);
  }
}

// Consumes floating `arguments` on every path, so callers never free them. A reply of another type
// than `replyType` is an error and gives null, so callers can unpack a reply without checking its
// shape; a null `replyType` accepts anything.
platform::glib::GUniquePtr<GVariant> ServicePeer::call(const std::string& path,
                                                       const char* interface, const char* method,
                                                       GVariant* arguments,
                                                       const GVariantType* replyType) {
  if (!bus_ || g_dbus_connection_is_closed(bus_.get())) {
    // A session path is tied to the connection that opened it, so it is dropped before a new one
    // is made.
    session_.clear();
    bus_ = platform::glib::adoptGRef(g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr));
    if (!bus_) {
      // The call below would have consumed the floating arguments; without a connection they are
      // sunk and released here instead.
      if (arguments) {
        g_variant_unref(g_variant_ref_sink(arguments));
      }
      return nullptr;
    }
  }
  GError* error = nullptr;
  // Without auto-start, looking for a provider does not make the bus launch one.
  platform::glib::GUniquePtr<GVariant> reply(g_dbus_connection_call_sync(
      bus_.get(), kName, path.c_str(), interface, method, arguments, replyType,
      G_DBUS_CALL_FLAGS_NO_AUTO_START, kTimeoutMs, nullptr, &error));
  if (error) {
    lastError_ = std::string(method) + ": " + error->message;
    g_error_free(error);
  }
  return reply;
}

// Opens a session unless the stored one still fits. The name's current owner is compared with the
// one recorded at opening. If the first request of all comes from here, there is no connection to
// ask yet: owner_ is stored empty, and the next call opens one more session and records the real
// owner.
bool ServicePeer::session() {
  // A session belongs to one daemon: a restarted provider needs a new one.
  std::string owner;
  if (bus_) {
    // Made directly, not through call(), so a name without an owner leaves lastError_ alone.
    platform::glib::GUniquePtr<GVariant> reply(g_dbus_connection_call_sync(
        bus_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetNameOwner", g_variant_new("(s)", kName), G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE,
        kTimeoutMs, nullptr, nullptr));
    if (reply) {
      const gchar* name = nullptr;
      g_variant_get(reply.get(), "(&s)", &name);
      owner = name;
    }
  }
  if (!session_.empty() && !owner.empty() && owner == owner_ && bus_ &&
      !g_dbus_connection_is_closed(bus_.get())) {
    return true;
  }
  session_.clear();
  // The "plain" algorithm takes an empty string as input and sends secrets over the bus
  // unencrypted; its output value is skipped below.
  auto reply =
      call(kServicePath, kService, "OpenSession",
           g_variant_new("(sv)", "plain", g_variant_new_string("")), G_VARIANT_TYPE("(vo)"));
  if (!reply) {
    return false;
  }
  const gchar* path = nullptr;
  g_variant_get(reply.get(), "(v&o)", nullptr, &path);
  session_ = path;
  owner_ = owner;
  return true;
}

std::optional<std::string> ServicePeer::defaultCollection() {
  auto reply = call(kServicePath, kService, "ReadAlias", g_variant_new("(s)", "default"),
                    G_VARIANT_TYPE("(o)"));
  if (!reply) {
    return std::nullopt;
  }
  const gchar* path = nullptr;
  g_variant_get(reply.get(), "(&o)", &path);
  // "/" is how the service says that no collection has the alias.
  if (std::string_view(path) == "/") {
    return std::nullopt;
  }
  return std::string(path);
}

bool ServicePeer::ready() {
  return defaultCollection().has_value();
}

// No value means the state could not be read, which callers must keep apart from unlocked.
std::optional<bool> ServicePeer::defaultLocked() {
  const auto collection = defaultCollection();
  if (!collection) {
    return std::nullopt;
  }
  auto reply = call(*collection, kProperties, "Get",
                    g_variant_new("(ss)", "org.freedesktop.Secret.Collection", "Locked"),
                    G_VARIANT_TYPE("(v)"));
  if (!reply) {
    return std::nullopt;
  }
  GVariant* value = nullptr;
  g_variant_get(reply.get(), "(v)", &value);
  const bool locked = g_variant_get_boolean(value);
  g_variant_unref(value);
  return locked;
}

// The reply lists unlocked items first and locked ones second; only the first list is counted.
// Zero also stands for a failed call.
std::size_t ServicePeer::count(const std::map<std::string, std::string>& attributes) {
  auto reply = call(kServicePath, kService, "SearchItems",
                    g_variant_new("(@a{ss})", table(attributes)), G_VARIANT_TYPE("(aoao)"));
  if (!reply) {
    return 0;
  }
  GVariant* unlocked = g_variant_get_child_value(reply.get(), 0);
  const std::size_t found = g_variant_n_children(unlocked);
  g_variant_unref(unlocked);
  return found;
}

std::vector<PeerItem> ServicePeer::items(const std::map<std::string, std::string>& attributes) {
  std::vector<PeerItem> found;
  if (!session()) {
    return found;
  }
  auto reply = call(kServicePath, kService, "SearchItems",
                    g_variant_new("(@a{ss})", table(attributes)), G_VARIANT_TYPE("(aoao)"));
  if (!reply) {
    return found;
  }
  gchar** unlocked = nullptr;
  g_variant_get(reply.get(), "(^aoao)", &unlocked, nullptr);
  const platform::glib::GUniquePtr<gchar*> owned(unlocked);
  for (gchar** path = unlocked; path && *path; ++path) {
    PeerItem item{*path, {}, {}, {}};
    auto properties =
        call(*path, kProperties, "GetAll", g_variant_new("(s)", "org.freedesktop.Secret.Item"),
             G_VARIANT_TYPE("(a{sv})"));
    auto secret = call(*path, "org.freedesktop.Secret.Item", "GetSecret",
                       g_variant_new("(o)", session_.c_str()), G_VARIANT_TYPE("((oayays))"));
    // An item that cannot be read in full is left out, so the list can be shorter than count()
    // reports.
    if (!properties || !secret) {
      continue;
    }
    GVariant* all = g_variant_get_child_value(properties.get(), 0);
    const gchar* label = nullptr;
    // The label is borrowed from `all`, so it is copied before `all` is released.
    if (g_variant_lookup(all, "Label", "&s", &label)) {
      item.label = label;
    }
    GVariantIter* iter = nullptr;
    if (g_variant_lookup(all, "Attributes", "a{ss}", &iter)) {
      const gchar* name = nullptr;
      const gchar* value = nullptr;
      while (g_variant_iter_loop(iter, "{&s&s}", &name, &value)) {
        item.attributes[name] = value;
      }
      g_variant_iter_free(iter);
    }
    g_variant_unref(all);
    GVariant* value = nullptr;
    // The secret is session, parameters, value and content type; only the value is taken, as a new
    // reference.
    g_variant_get(secret.get(), "((o@ay@ays))", nullptr, nullptr, &value, nullptr);
    gsize length = 0;
    const auto* data = static_cast<const char*>(g_variant_get_fixed_array(value, &length, 1));
    // An empty array may come back as a null pointer, which assign must not be given.
    item.secret.assign(data ? data : "", length);
    g_variant_unref(value);
    found.push_back(std::move(item));
  }
  return found;
}

bool ServicePeer::createItem(const std::string& label,
                             const std::map<std::string, std::string>& attributes,
                             const std::string& secret, const std::string& contentType) {
  const auto collection = defaultCollection();
  if (!collection || !session()) {
    return false;
  }
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&properties, "{sv}", "org.freedesktop.Secret.Item.Label",
                        g_variant_new_string(label.c_str()));
  g_variant_builder_add(&properties, "{sv}", "org.freedesktop.Secret.Item.Attributes",
                        table(attributes));
  // The secret's parameters are empty for a plain session. The final TRUE asks for an item with
  // equal attributes to be replaced.
  auto reply =
      call(*collection, "org.freedesktop.Secret.Collection", "CreateItem",
           g_variant_new("(@a{sv}(o@ay@ays)b)", g_variant_builder_end(&properties),
                         session_.c_str(), bytes(""), bytes(secret), contentType.c_str(), TRUE),
           G_VARIANT_TYPE("(oo)"));
  if (!reply) {
    return false;
  }
  const gchar* promptPath = nullptr;
  g_variant_get(reply.get(), "(&o&o)", nullptr, &promptPath);
  return prompt(promptPath, std::chrono::seconds(10));
}

// Each of the five attempts waits up to 2 s for a prompt, so prompts take 10 s at most. A failed
// Lock call ends the attempts at once.
bool ServicePeer::lockDefault() {
  const auto collection = defaultCollection();
  if (!collection) {
    return false;
  }
  // KeePassXC leaves a lock unanswered while it is still saving a change: asked again.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const char* paths[] = {collection->c_str(), nullptr};
    auto reply = call(kServicePath, kService, "Lock", g_variant_new("(^ao)", paths),
                      G_VARIANT_TYPE("(aoo)"));
    if (!reply) {
      return false;
    }
    const gchar* promptPath = nullptr;
    g_variant_get(reply.get(), "(ao&o)", nullptr, &promptPath);
    // The state is read back rather than taken from the reply; an unknown state compares unequal
    // to true and leads to another attempt.
    if (prompt(promptPath, std::chrono::seconds(2)) && defaultLocked() == true) {
      return true;
    }
  }
  return false;
}

// Asks once only. `limit` covers the prompt, not the calls around it, and an unknown state
// afterwards counts as failure.
bool ServicePeer::unlockDefault(std::chrono::seconds limit) {
  const auto collection = defaultCollection();
  if (!collection) {
    return false;
  }
  const char* paths[] = {collection->c_str(), nullptr};
  auto reply = call(kServicePath, kService, "Unlock", g_variant_new("(^ao)", paths),
                    G_VARIANT_TYPE("(aoo)"));
  if (!reply) {
    return false;
  }
  const gchar* promptPath = nullptr;
  g_variant_get(reply.get(), "(ao&o)", nullptr, &promptPath);
  return prompt(promptPath, limit) && defaultLocked() == false;
}

bool ServicePeer::prompt(const std::string& path, std::chrono::seconds limit) {
  // "/" means the service needed no prompt and the work is done.
  if (path == "/") {
    return true;
  }
  // GDBus delivers a signal to the context that was the thread's default at subscription, so the
  // push must come first.
  g_main_context_push_thread_default(context_.get());
  Completion completion;
  // Subscribed before Prompt is called, or a prompt that completes at once would be missed.
  const guint subscription = g_dbus_connection_signal_subscribe(
      bus_.get(), nullptr, "org.freedesktop.Secret.Prompt", "Completed", path.c_str(), nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, onCompleted, &completion, nullptr);
  if (call(path, "org.freedesktop.Secret.Prompt", "Prompt", g_variant_new("(s)", ""), nullptr)) {
    bool expired = false;
    GSource* timer = g_timeout_source_new_seconds(static_cast<guint>(limit.count()));
    g_source_set_callback(timer, setFlag, &expired, nullptr);
    g_source_attach(timer, context_.get());
    // Each iteration blocks until something happens; the timer is what wakes the loop when no
    // signal comes.
    while (!completion.done && !expired) {
      g_main_context_iteration(context_.get(), TRUE);
    }
    g_source_destroy(timer);
    g_source_unref(timer);
  }
  // `completion` is about to go out of scope: the subscription ends and the context is drained
  // before that, so nothing queued there outlives it.
  g_dbus_connection_signal_unsubscribe(bus_.get(), subscription);
  while (g_main_context_iteration(context_.get(), FALSE)) {
  }
  g_main_context_pop_thread_default(context_.get());
  return completion.done && !completion.dismissed;
}

}  // namespace quendrix::testing
