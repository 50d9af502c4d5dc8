/*
 * Asks the desktop portal over the session bus for the colour scheme and turns the reply into an
 * Appearance. bestMatch blocks its caller until a reply, an error or the timeout; a failed call
 * ends as nullopt because appearanceFromReply accepts a null reply.
 */
#include "platform/gtk/portal_appearance.h"

#include "platform/glib/glib_ptr.h"

namespace quendrix::platform::gtk {

namespace {

constexpr gint portalTimeoutMilliseconds = 1000;

}  // namespace

std::optional<Appearance> appearanceFromReply(GVariant* reply) {
  if (!reply || !g_variant_is_of_type(reply, G_VARIANT_TYPE("(v)"))) {
    return std::nullopt;
  }
  glib::GUniquePtr<GVariant> value(g_variant_get_child_value(reply, 0));
  // Unwraps as many layers as there are: (<uint32 1>) takes one pass, (<<uint32 1>>) two. The
  // inner value comes with its own reference before reset drops the wrapper.
  while (value && g_variant_is_of_type(value.get(), G_VARIANT_TYPE_VARIANT)) {
    value.reset(g_variant_get_variant(value.get()));
  }
  if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_UINT32)) {
    return std::nullopt;
  }
  return g_variant_get_uint32(value.get()) == 1 ? Appearance::dark : Appearance::light;
}

std::optional<Appearance> PortalAppearance::bestMatch() {
  glib::GRefPtr<GDBusConnection> bus =
      glib::adoptGRef(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus) {
    return std::nullopt;
  }
  glib::GUniquePtr<GVariant> reply(g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
      "org.freedesktop.portal.Settings", "Read",
      g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, portalTimeoutMilliseconds, nullptr, nullptr));
  return appearanceFromReply(reply.get());
}

}  // namespace quendrix::platform::gtk
