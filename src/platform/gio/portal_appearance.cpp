/*
 * Asks the desktop portal for the preferred color scheme and follows its changes without needing
 * the application's main loop. The asynchronous work is bound to a private context, which advances
 * only while bestMatch or the destructor iterates it. The constructor requests the bus; once
 * connected, the state subscribes to changes and starts the first reading. bestMatch waits for
 * that reading up to a deadline, and later calls just collect what has arrived since.
 */
#include "platform/gio/portal_appearance.h"

#include <algorithm>
#include <chrono>

#include "platform/glib/bus_signal.h"
#include "platform/glib/glib_ptr.h"
#include "platform/glib/signal_closure.h"

namespace quendrix::platform::gio {

namespace {

constexpr gint portalTimeoutMilliseconds = 1000;
constexpr const char* portalName = "org.freedesktop.portal.Desktop";
constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
constexpr const char* settingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* appearanceNamespace = "org.freedesktop.appearance";
constexpr const char* colorSchemeKey = "color-scheme";

}  // namespace

struct PortalAppearance::State : std::enable_shared_from_this<State> {
  glib::GUniquePtr<GMainContext> context{g_main_context_new()};
  glib::GRefPtr<GCancellable> cancellable = glib::adoptGRef(g_cancellable_new());
  glib::GRefPtr<GDBusConnection> bus;
  guint subscription = 0;
  bool reading = true;  // the first reading is on its way
  // Counted from construction: a bestMatch call 300 ms later waits at most about 700 ms, and one
  // after a full second does not wait.
  std::chrono::steady_clock::time_point deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(portalTimeoutMilliseconds);
  std::optional<Appearance> answer;

  void connected(GDBusConnection* connection);
  void subscribe();
  void read();
};

namespace {

using WeakState = std::weak_ptr<PortalAppearance::State>;

// Runs the state's context as the calling thread's own, so that GIO delivers the callbacks of
// what is started meanwhile there.
class ContextScope {
 public:
  // Pushes and pops have to pair up on one thread, so a scope must end on the thread that made it.
  explicit ContextScope(GMainContext* context) : context_(context) {
    g_main_context_push_thread_default(context_);
  }
  ~ContextScope() { g_main_context_pop_thread_default(context_); }
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  GMainContext* context_;
};

}  // namespace

// Unwraps as many variant layers as there are, so a uint32 1 gives dark whether it is wrapped once
// or twice. Null, another type or another number, such as 0, gives nothing.
std::optional<Appearance> appearanceFromValue(GVariant* value) {
  glib::GUniquePtr<GVariant> inner(value ? g_variant_ref(value) : nullptr);
  while (inner && g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_VARIANT)) {
    // The inner value comes with its own reference, taken before reset drops the outer one.
    inner.reset(g_variant_get_variant(inner.get()));
  }
  if (!inner || !g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_UINT32)) {
    return std::nullopt;
  }
  switch (g_variant_get_uint32(inner.get())) {
    case 1:
      return Appearance::dark;
    case 2:
      return Appearance::light;
    default:
      return std::nullopt;
  }
}

void PortalAppearance::State::connected(GDBusConnection* connection) {
  bus = glib::retainGRef(connection);
  // Subscribing comes first: in the other order, a change made between the reading and the
  // subscription would be lost.
  subscribe();
  read();
}

void PortalAppearance::State::subscribe() {
  subscription = glib::subscribeWeak(
      bus.get(), {portalName, settingsInterface, "SettingChanged", portalPath, appearanceNamespace},
      weak_from_this(), +[](State& state, const gchar*, GVariant* parameters) noexcept {
        const gchar* space = nullptr;
        const gchar* key = nullptr;
        GVariant* value = nullptr;
        // Checked before unpacking, because g_variant_get requires the format to match the value.
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) {
          return;
        }
        // The two strings are borrowed from the parameters, but the value comes with a reference
        // that has to be released.
        g_variant_get(parameters, "(&s&sv)", &space, &key, &value);
        glib::GUniquePtr<GVariant> owned(value);
        if (g_strcmp0(key, colorSchemeKey) == 0) {
          state.answer = appearanceFromValue(owned.get());
        }
      });
}

void PortalAppearance::State::read() {
  g_dbus_connection_call(
      bus.get(), portalName, portalPath, settingsInterface, "Read",
      g_variant_new("(ss)", appearanceNamespace, colorSchemeKey), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, portalTimeoutMilliseconds, cancellable.get(),
      +[](GObject* source, GAsyncResult* result, gpointer data) noexcept {
        auto weak = glib::takeFromCallback<WeakState>(data);
        glib::GUniquePtr<GVariant> reply(
            g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
        auto state = weak->lock();
        if (!state) {
          return;
        }
        // Ends the wait in bestMatch even if the call failed; the answer then stays as it was.
        state->reading = false;
        if (reply) {
          glib::GUniquePtr<GVariant> value(g_variant_get_child_value(reply.get(), 0));
          state->answer = appearanceFromValue(value.get());
        }
      },
      glib::releaseToCallback(std::make_unique<WeakState>(weak_from_this())));
}

PortalAppearance::PortalAppearance() : state_(std::make_shared<State>()) {
  ContextScope scope(state_->context.get());
  g_bus_get(
      G_BUS_TYPE_SESSION, state_->cancellable.get(),
      +[](GObject*, GAsyncResult* result, gpointer data) noexcept {
        auto weak = glib::takeFromCallback<WeakState>(data);
        auto connection = glib::adoptGRef(g_bus_get_finish(result, nullptr));
        auto state = weak->lock();
        if (!state) {
          return;
        }
        // Without a bus no reading will follow, so bestMatch need not wait for the deadline.
        if (!connection) {
          state->reading = false;
          return;
        }
        state->connected(connection.get());
      },
      glib::releaseToCallback(std::make_unique<WeakState>(state_)));
}

PortalAppearance::~PortalAppearance() {
  g_cancellable_cancel(state_->cancellable.get());
  // Done before the loop below, so that the loop can also run the release of the subscription's
  // data.
  if (state_->subscription) {
    g_dbus_connection_signal_unsubscribe(state_->bus.get(), state_->subscription);
  }
  // What was cancelled still reports back on the context, which frees its data.
  while (g_main_context_iteration(state_->context.get(), FALSE)) {
  }
}

std::optional<Appearance> PortalAppearance::bestMatch() {
  GMainContext* context = state_->context.get();
  // Needed here too: connected runs inside these iterations, and the callbacks of what it starts
  // would otherwise go to the thread's usual context.
  ContextScope scope(context);
  while (state_->reading && std::chrono::steady_clock::now() < state_->deadline) {
    // Wakes at the deadline at the latest, whatever the portal does.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        state_->deadline - std::chrono::steady_clock::now());
    // The time left is cut to whole milliseconds, so 0.4 ms becomes 0 and the timer 1 ms. The
    // added one keeps the loop from spinning just before the deadline, and the lower bound covers
    // a deadline passed since the loop's test.
    glib::GUniquePtr<GSource> timer(
        g_timeout_source_new(static_cast<guint>(std::max<long>(left.count(), 0) + 1)));
    g_source_set_callback(
        timer.get(), +[](gpointer) noexcept -> gboolean { return G_SOURCE_REMOVE; }, nullptr,
        nullptr);
    g_source_attach(timer.get(), context);
    g_main_context_iteration(context, TRUE);
  }
  // After a timeout, later calls do not wait again; a late reply is still picked up by the loop
  // below.
  state_->reading = false;
  // Changes the portal announced since.
  while (g_main_context_iteration(context, FALSE)) {
  }
  return state_->answer;
}

}  // namespace quendrix::platform::gio
