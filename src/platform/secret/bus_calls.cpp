/*
 * Runs D-Bus calls asynchronously but lets the caller wait for them as if they blocked, by
 * iterating the thread-default main context in place. callAll starts the calls, and onReply files
 * each result under its call's index while a shared counter falls to zero. iterateUntil waits on a
 * condition against a timer, and dispatchPending drains what is ready. The context must be the
 * same from start to end of a wait, because GDBus delivers replies to the one that was
 * thread-default when the call began.
 */
#include "platform/secret/bus_calls.h"

#include <memory>

#include "platform/glib/signal_closure.h"
#include "platform/secret/secret_ptr.h"

namespace quendrix::platform::secret {
namespace {

// What the waiting side and the calls' callbacks share. The callbacks hold it too, so that a
// late one never writes into a finished wait.
struct Replies {
  std::vector<MethodReply> replies;
  std::size_t outstanding = 0;
};

// One call's callback data: the index puts a reply in its call's place whatever order the replies
// arrive in.
struct Pending {
  std::shared_ptr<Replies> replies;
  std::size_t index = 0;
};

// Takes back ownership of the Pending released in callAll, so it is freed on return. The finish
// call yields either a value or an error, so one of the two fields ends up null.
void onReply(GObject* source, GAsyncResult* result, gpointer data) {
  auto pending = glib::takeFromCallback<Pending>(data);
  GError* error = nullptr;
  GVariant* value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  MethodReply& reply = pending->replies->replies[pending->index];
  reply.value.reset(value);
  reply.error.reset(error);
  --pending->replies->outstanding;
}

gboolean setFlag(gpointer flag) {
  *static_cast<bool*>(flag) = true;
  return G_SOURCE_REMOVE;
}

}  // namespace

// A timeout can come from GDBus's own timer (the G_IO_ERROR code) or as an error reply from the
// bus (the two G_DBUS_ERROR codes). False when there is no error.
bool MethodReply::timedOut() const {
  return error && (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_TIMED_OUT) ||
                   g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT) ||
                   g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_TIMED_OUT));
}

std::vector<MethodReply> callAll(GDBusConnection* connection, const std::string& destination,
                                 std::vector<MethodCall> calls, std::chrono::milliseconds timeout) {
  auto replies = std::make_shared<Replies>();
  replies->replies.resize(calls.size());
  replies->outstanding = calls.size();
  // GDBus reads -1 as its default timeout, so a spent budget of 0 or less becomes 1 ms.
  const int milliseconds = static_cast<int>(std::max<long long>(timeout.count(), 1));
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const MethodCall& call = calls[i];
    g_dbus_connection_call(connection, destination.c_str(), call.path.c_str(), call.interface,
                           call.method, call.arguments, call.replyType, G_DBUS_CALL_FLAGS_NONE,
                           milliseconds, nullptr, onReply,
                           glib::releaseToCallback(std::make_unique<Pending>(Pending{replies, i})));
  }
  // GDBus ends every call with its reply, an error or the timeout, so this wait is bounded.
  GMainContext* context = g_main_context_get_thread_default();
  while (replies->outstanding > 0) {
    g_main_context_iteration(context, TRUE);
  }
  return std::move(replies->replies);
}

bool iterateUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  GMainContext* context = g_main_context_get_thread_default();
  bool expired = false;
  // The iteration below blocks until something is dispatched; the timer wakes it when nothing else
  // does.
  glib::GUniquePtr<GSource> timer(
      g_timeout_source_new(static_cast<guint>(std::max<long long>(limit.count(), 0))));
  g_source_set_callback(timer.get(), setFlag, &expired, nullptr);
  g_source_attach(timer.get(), context);
  // The condition is tested before the flag, so an answer dispatched in the same iteration as the
  // expiry still counts.
  while (!done() && !expired) {
    g_main_context_iteration(context, TRUE);
  }
  return done();
}

void dispatchPending() {
  GMainContext* context = g_main_context_get_thread_default();
  while (g_main_context_iteration(context, FALSE)) {
  }
}

}  // namespace quendrix::platform::secret
