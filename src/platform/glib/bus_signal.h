#pragma once

// A D-Bus signal subscription through the same bridge as a GObject signal: the weak owner on the
// heap with a registered deleter, checked on entry.

#include <gio/gio.h>

#include <memory>

namespace quendrix::platform::glib {

struct BusSignalMatch {
  const gchar* sender = nullptr;  // a unique or well-known name; nullptr hears every sender
  const gchar* interface = nullptr;
  const gchar* member = nullptr;
  const gchar* path = nullptr;
  const gchar* arg0 = nullptr;
};

// Subscribes `heard` (a captureless lambda with a leading +) to the signals that match; it gets
// the owner, the signal's name and its parameters while the owner lives. Returns the
// subscription for g_dbus_connection_signal_unsubscribe.
template <typename Owner>
guint subscribeWeak(GDBusConnection* bus, const BusSignalMatch& match, std::weak_ptr<Owner> owner,
                    void (*heard)(Owner&, const gchar* signal, GVariant* parameters)) {
  struct Handler {
    std::weak_ptr<Owner> owner;
    void (*heard)(Owner&, const gchar*, GVariant*);
  };
  return g_dbus_connection_signal_subscribe(
      bus, match.sender, match.interface, match.member, match.path, match.arg0,
      G_DBUS_SIGNAL_FLAGS_NONE,
      +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
          GVariant* parameters, gpointer data) noexcept {
        const auto& handler = *static_cast<const Handler*>(data);
        if (const std::shared_ptr<Owner> self = handler.owner.lock()) {
          handler.heard(*self, signal, parameters);
        }
      },
      new Handler{std::move(owner), heard},
      +[](gpointer data) { delete static_cast<Handler*>(data); });
}

}  // namespace quendrix::platform::glib
