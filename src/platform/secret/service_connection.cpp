#include "platform/secret/service_connection.h"

#include <string_view>

#include "platform/secret/no_prompt_service.h"

namespace quendrix::platform::secret {
namespace {

constexpr const char* kServiceName = "org.freedesktop.secrets";
// The bus daemon itself answers at once; this only bounds a bus that has stopped answering.
constexpr int kBusCallTimeoutMs = 5000;

// An address GLib can use without starting a bus of its own: no "autolaunch:" entry among
// its alternatives.
bool usableBusAddress(const std::string& address) {
  if (address.empty())
    return false;
  std::string_view rest = address;
  while (!rest.empty()) {
    const auto end = rest.find(';');
    const std::string_view entry = rest.substr(0, end);
    if (entry.starts_with("autolaunch:"))
      return false;
    if (end == std::string_view::npos)
      break;
    rest.remove_prefix(end + 1);
  }
  return true;
}

}  // namespace

ServiceConnection::ServiceConnection(std::optional<std::string> busAddress)
    : busAddress_(std::move(busAddress)), context_(g_main_context_new()) {
  if (busAddress_ && !usableBusAddress(*busAddress_))
    busAddress_.reset();
}

ServiceConnection::~ServiceConnection() {
  reset();
}

void ServiceConnection::dispatchPending() {
  while (g_main_context_iteration(context_.get(), FALSE)) {
  }
}

void ServiceConnection::reset() {
  service_.reset();
  owner_.clear();
  bus_.reset();
  // A released proxy frees its signal subscriptions from an idle source in the context they
  // were made in: this one.
  dispatchPending();
}

std::optional<std::string> ServiceConnection::currentOwner() {
  platform::glib::GErrorSlot error;
  platform::glib::GUniquePtr<GVariant> reply(g_dbus_connection_call_sync(
      bus_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "GetNameOwner", g_variant_new("(s)", kServiceName), G_VARIANT_TYPE("(s)"),
      G_DBUS_CALL_FLAGS_NONE, kBusCallTimeoutMs, nullptr, error.out()));
  if (!reply)
    return std::nullopt;
  const gchar* owner = nullptr;
  g_variant_get(reply.get(), "(&s)", &owner);
  return std::string(owner);
}

SecretService* ServiceConnection::service() {
  if (!busAddress_)
    return nullptr;
  if (bus_ && g_dbus_connection_is_closed(bus_.get()))
    reset();
  if (!bus_) {
    platform::glib::GErrorSlot error;
    bus_ = platform::glib::adoptGRef(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    if (!bus_)
      return nullptr;
    // GLib ends the process when the shared session bus closes; a lost bus only fails the
    // keychain calls, like a missing keyring.
    g_dbus_connection_set_exit_on_close(bus_.get(), FALSE);
  }

  // Asking the bus first keeps it from activating a service for a name nobody owns.
  const std::optional<std::string> owner = currentOwner();
  if (!owner) {
    service_.reset();
    return nullptr;
  }
  if (service_ && *owner == owner_)
    return service_.get();

  // A new owner is a new daemon: the session of the old one means nothing to it. The service
  // proxy always addresses the well-known name on the shared session bus.
  service_.reset();
  platform::glib::GErrorSlot error;
  service_ = platform::glib::adoptGRef(static_cast<SecretService*>(g_initable_new(
      noPromptServiceType(), nullptr, error.out(), "flags", SECRET_SERVICE_OPEN_SESSION, nullptr)));
  if (!service_)
    return nullptr;
  owner_ = *owner;
  return service_.get();
}

ServiceConnection::Call::Call(ServiceConnection& connection) : connection_(connection) {
  g_main_context_push_thread_default(connection_.context_.get());
  connection_.dispatchPending();
}

ServiceConnection::Call::~Call() {
  connection_.dispatchPending();
  g_main_context_pop_thread_default(connection_.context_.get());
}

SecretService* ServiceConnection::Call::service() {
  return connection_.service();
}

}  // namespace quendrix::platform::secret
