#include "platform/gio/bus_name.h"

#include "platform/glib/glib_ptr.h"

namespace quendrix::platform::gio {

namespace {

// The bus answers at once; a bus that does not is not waited for.
constexpr gint releaseTimeoutMilliseconds = 500;

}  // namespace

void releaseApplicationName(GApplication* application) {
  GDBusConnection* connection = g_application_get_dbus_connection(application);
  const gchar* name = g_application_get_application_id(application);
  if (!connection || !name || !g_application_get_is_registered(application) ||
      g_application_get_is_remote(application)) {
    return;
  }
  glib::GUniquePtr<GVariant> reply(g_dbus_connection_call_sync(
      connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "ReleaseName", g_variant_new("(s)", name), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
      releaseTimeoutMilliseconds, nullptr, nullptr));
}

}  // namespace quendrix::platform::gio
