#pragma once

#include <gio/gio.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quendrix::desktop_test {

// org.freedesktop.portal.Desktop on a bus, answering Settings.Read on a thread of its own (the
// adapter may wait on the test's thread). It answers with the reply given, fails with an
// error when the reply is null, or never answers.
class FakePortal {
 public:
  enum class Mode { reply, error, silent };

  // Sinking the reply takes over a floating variant, so a caller can pass g_variant_new_...()
  // directly. Mode::reply needs a reply; the other modes don't read it.
  FakePortal(std::string address, Mode mode, GVariant* reply = nullptr)
      : address_(std::move(address)),
        mode_(mode),
        reply_(reply ? g_variant_ref_sink(reply) : nullptr) {
    // Started in the body because thread_ is declared before mutex_, ready_ and the flags, which
    // serve() uses and which must be built first.
    thread_ = std::thread([this] { serve(); });
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return started_; });
  }
  ~FakePortal() {
    // The test's thread doesn't own this context, so the quit is queued as a source and runs only
    // once the loop is turning. A direct quit made before g_main_loop_run() would be lost.
    g_main_context_invoke(
        context_,
        +[](gpointer loop) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_);
    // answer() reads reply_ on the thread, so the thread has to end before the unref.
    thread_.join();
    if (reply_) {
      g_variant_unref(reply_);
    }
  }
  bool owned() const { return owned_; }
  // Announces a new colour scheme, as the portal does when the desktop's preference changes.
  void changeColorScheme(guint32 scheme) {
    // A null destination broadcasts the signal. It needs a live connection, which owned() being
    // true implies.
    g_dbus_connection_emit_signal(connection_, nullptr, "/org/freedesktop/portal/desktop",
                                  "org.freedesktop.portal.Settings", "SettingChanged",
                                  g_variant_new("(ssv)", "org.freedesktop.appearance",
                                                "color-scheme", g_variant_new_uint32(scheme)),
                                  nullptr);
    g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
  }

 private:
  void serve() {
    context_ = g_main_context_new();
    // Comes before the object is registered: GDBus delivers an object's calls to the context that
    // was the thread's default at registration.
    g_main_context_push_thread_default(context_);
    loop_ = g_main_loop_new(context_, FALSE);
    // A failed connection leaves null here. The thread carries on to its loop, so construction and
    // destruction still complete and owned() stays false.
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    connection_ = connection;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
        "<node><interface name='org.freedesktop.portal.Settings'><method name='Read'>"
        "<arg type='s' direction='in'/><arg type='s' direction='in'/>"
        "<arg type='v' direction='out'/></method></interface></node>",
        nullptr);
    static const GDBusInterfaceVTable vtable{
        +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
            GDBusMethodInvocation* invocation,
            gpointer data) { static_cast<FakePortal*>(data)->answer(invocation); },
        nullptr,
        nullptr,
        {}};
    if (connection) {
      // Exported before the name is requested, so whoever sees the name also finds the object.
      g_dbus_connection_register_object(connection, "/org/freedesktop/portal/desktop",
                                        node->interfaces[0], &vtable, this, nullptr, nullptr);
      GVariant* result = g_dbus_connection_call_sync(
          connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "RequestName", g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u),
          G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
      if (result) {
        guint32 code = 0;
        g_variant_get(result, "(u)", &code);
        owned_ = code == 1;
        g_variant_unref(result);
      }
    }
    {
      std::lock_guard lock(mutex_);
      // Set even when connecting failed, or the constructor would wait forever.
      started_ = true;
    }
    ready_.notify_all();
    g_main_loop_run(loop_);
    // Returning an error hands back the invocation kept by answer(), which has to happen while the
    // connection is still open.
    for (GDBusMethodInvocation* invocation : unanswered_) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                                 "gone");
    }
    if (connection) {
      // Leaving the bus gives up the name, so a later FakePortal on the same bus can claim it.
      g_dbus_connection_close_sync(connection, nullptr, nullptr);
      g_object_unref(connection);
    }
    g_dbus_node_info_unref(node);
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }

  void answer(GDBusMethodInvocation* invocation) {
    switch (mode_) {
      case Mode::reply:
        // The tuple takes its own reference to reply_, so the same reply can serve several calls.
        // A reply of uint32 1 goes out as (<uint32 1>), and one already in a variant as (<<uint32
        // 1>>).
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", reply_));
        return;
      case Mode::error:
        g_dbus_method_invocation_return_dbus_error(
            invocation, "org.freedesktop.portal.Error.NotFound", "no such setting");
        return;
      case Mode::silent:
        unanswered_.push_back(invocation);
        return;
    }
  }

  std::string address_;
  Mode mode_;
  GVariant* reply_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable ready_;
  bool started_ = false;
  // This and the three pointers below are written by serve() before it sets started_ under the
  // mutex, so the thread that ran the constructor can read them afterwards without locking.
  bool owned_ = false;
  GDBusConnection* connection_ = nullptr;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::vector<GDBusMethodInvocation*> unanswered_;
};

}  // namespace quendrix::desktop_test
