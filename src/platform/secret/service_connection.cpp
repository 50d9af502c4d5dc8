#define SECRET_API_SUBJECT_TO_CHANGE
#include "platform/secret/service_connection.h"

#include <memory>
#include <string_view>

#include "platform/glib/signal_closure.h"
#include "platform/secret/item_sets.h"
#include "platform/secret/secret_ptr.h"

namespace quendrix::platform::secret {
namespace {

constexpr const char* kServiceName = "org.freedesktop.secrets";
constexpr const char* kServicePath = "/org/freedesktop/secrets";
constexpr const char* kServiceInterface = "org.freedesktop.Secret.Service";
constexpr const char* kPromptInterface = "org.freedesktop.Secret.Prompt";

// An address GLib can use without starting a bus of its own: no "autolaunch:" entry among
// its alternatives.
bool usableBusAddress(const std::string& address) {
  if (address.empty()) {
    return false;
  }
  std::string_view rest = address;
  while (!rest.empty()) {
    const auto end = rest.find(';');
    if (rest.substr(0, end).starts_with("autolaunch:")) {
      return false;
    }
    if (end == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(end + 1);
  }
  return true;
}

// The outcome of one asynchronous GIO start-up (a connection, a proxy), shared with its
// callback: the waiting side may give up first.
template <typename T>
struct Started {
  bool done = false;
  glib::GRefPtr<T> object;
};

void onConnected(GObject*, GAsyncResult* result, gpointer data) {
  auto started = glib::takeFromCallback<std::shared_ptr<Started<GDBusConnection>>>(data);
  (*started)->object = glib::adoptGRef(g_bus_get_finish(result, nullptr));
  (*started)->done = true;
}

void onServiceReady(GObject* source, GAsyncResult* result, gpointer data) {
  auto started = glib::takeFromCallback<std::shared_ptr<Started<SecretService>>>(data);
  GObject* object = g_async_initable_new_finish(G_ASYNC_INITABLE(source), result, nullptr);
  (*started)->object = glib::adoptGRef(object ? SECRET_SERVICE(object) : nullptr);
  (*started)->done = true;
}

struct PromptState {
  bool answered = false;
  bool dismissed = true;
  glib::GUniquePtr<GVariant> result;
};

void onPromptCompleted(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                       GVariant* parameters, gpointer data) {
  auto* state = static_cast<PromptState*>(data);
  if (state->answered || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(bv)"))) {
    return;
  }
  gboolean dismissed = TRUE;
  GVariant* result = nullptr;
  g_variant_get(parameters, "(bv)", &dismissed, &result);
  state->answered = true;
  state->dismissed = dismissed;
  state->result.reset(result);
}

bool isRemoteError(const GError* error, const char* name) {
  if (!error || !g_dbus_error_is_remote_error(error)) {
    return false;
  }
  glib::GUniquePtr<gchar> remote(g_dbus_error_get_remote_error(error));
  return remote && std::string_view(remote.get()) == name;
}

}  // namespace

ServiceConnection::ServiceConnection(std::optional<std::string> busAddress, ServiceLimits limits)
    : busAddress_(std::move(busAddress)), limits_(limits), context_(g_main_context_new()) {
  if (busAddress_ && !usableBusAddress(*busAddress_)) {
    busAddress_.reset();
  }
}

ServiceConnection::~ServiceConnection() {
  g_main_context_push_thread_default(context_.get());
  dropConnection();
  g_main_context_pop_thread_default(context_.get());
}

void ServiceConnection::dropSession() {
  session_.reset();
  defaultCollection_.reset();
}

void ServiceConnection::dropConnection() {
  dropSession();
  if (bus_ && ownerWatch_) {
    g_dbus_connection_signal_unsubscribe(bus_.get(), ownerWatch_);
  }
  ownerWatch_ = 0;
  bus_.reset();
  owner_.clear();
  ++generation_;
  dispatchPending();
}

void ServiceConnection::onOwnerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                       const gchar*, GVariant* parameters, gpointer self) {
  const gchar* newOwner = nullptr;
  g_variant_get(parameters, "(&s&s&s)", nullptr, nullptr, &newOwner);
  static_cast<ServiceConnection*>(self)->ownerChanged(newOwner ? newOwner : "");
}

void ServiceConnection::ownerChanged(std::string owner) {
  if (owner == owner_) {
    return;
  }
  owner_ = std::move(owner);
  ++generation_;
  // A new owner is a new daemon: the old one's session means nothing to it.
  dropSession();
}

bool ServiceConnection::resting(Clock::time_point until, unsigned generation) const {
  return generation == generation_ && Clock::now() < until;
}

ServiceCall::ServiceCall(ServiceConnection& connection, std::chrono::milliseconds budget)
    : connection_(connection), deadline_(Clock::now() + budget) {
  g_main_context_push_thread_default(connection_.context_.get());
  // Owner changes that arrived since the last call.
  dispatchPending();
}

ServiceCall::~ServiceCall() {
  dispatchPending();
  g_main_context_pop_thread_default(connection_.context_.get());
}

std::chrono::milliseconds ServiceCall::remaining() const {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
  return std::min(left, connection_.limits_.call);
}

void ServiceCall::rest() {
  connection_.restUntil_ = Clock::now() + connection_.limits_.rest;
  connection_.restGeneration_ = connection_.generation_;
}

keychain::Status ServiceCall::open() {
  ServiceConnection& c = connection_;
  if (!c.busAddress_) {
    return keychain::statusNotAvailable;
  }
  if (c.bus_ && g_dbus_connection_is_closed(c.bus_.get())) {
    c.dropConnection();
  }
  if (c.resting(c.restUntil_, c.restGeneration_)) {
    return keychain::statusNotAvailable;
  }
  if (!c.bus_ && !connect()) {
    return keychain::statusNotAvailable;
  }
  if (c.owner_.empty()) {
    return keychain::statusNotAvailable;
  }
  if ((!c.session_ || c.sessionGeneration_ != c.generation_) && !openSession()) {
    return keychain::statusNotAvailable;
  }
  return keychain::statusSuccess;
}

bool ServiceCall::connect() {
  ServiceConnection& c = connection_;
  auto started = std::make_shared<Started<GDBusConnection>>();
  glib::GRefPtr<GCancellable> cancellable = glib::adoptGRef(g_cancellable_new());
  g_bus_get(G_BUS_TYPE_SESSION, cancellable.get(), onConnected,
            glib::releaseToCallback(
                std::make_unique<std::shared_ptr<Started<GDBusConnection>>>(started)));
  if (!iterateUntil([&] { return started->done; }, remaining())) {
    g_cancellable_cancel(cancellable.get());
    rest();
    return false;
  }
  if (!started->object) {
    return false;
  }
  c.bus_ = std::move(started->object);
  // GLib ends the process when the shared session bus closes; a lost bus only fails the
  // keychain calls, like a missing keyring.
  g_dbus_connection_set_exit_on_close(c.bus_.get(), FALSE);
  // Watched before asking, so that no change between the two is missed.
  c.ownerWatch_ = g_dbus_connection_signal_subscribe(
      c.bus_.get(), "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
      "/org/freedesktop/DBus", kServiceName, G_DBUS_SIGNAL_FLAGS_NONE,
      ServiceConnection::onOwnerChanged, &c, nullptr);
  return findOwner();
}

bool ServiceCall::findOwner() {
  ServiceConnection& c = connection_;
  const unsigned generation = c.generation_;
  // The bus daemon's own GetNameOwner never starts the service it is asked about.
  auto replies = callAll(c.bus_.get(), "org.freedesktop.DBus",
                         {{"/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
                           g_variant_new("(s)", kServiceName), G_VARIANT_TYPE("(s)")}},
                         remaining());
  const MethodReply& reply = replies[0];
  if (reply.timedOut()) {
    rest();
    return false;
  }
  // A change that came meanwhile is newer than the reply.
  if (c.generation_ != generation) {
    return true;
  }
  if (reply.value) {
    const gchar* owner = nullptr;
    g_variant_get(reply.value.get(), "(&s)", &owner);
    c.ownerChanged(owner);
    return true;
  }
  if (g_error_matches(reply.error.get(), G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)) {
    c.ownerChanged("");
    return true;
  }
  return false;
}

bool ServiceCall::openSession() {
  ServiceConnection& c = connection_;
  c.dropSession();
  // libsecret negotiates the session, encrypted where the service can. Its proxy addresses the
  // well-known name on the shared session bus and would have the bus start a service for a
  // name without an owner; it is only made once the watch has seen an owner.
  auto started = std::make_shared<Started<SecretService>>();
  glib::GRefPtr<GCancellable> cancellable = glib::adoptGRef(g_cancellable_new());
  const auto timeout = remaining();
  g_async_initable_new_async(
      SECRET_TYPE_SERVICE, G_PRIORITY_DEFAULT, cancellable.get(), onServiceReady,
      glib::releaseToCallback(std::make_unique<std::shared_ptr<Started<SecretService>>>(started)),
      "g-default-timeout", static_cast<gint>(std::max<long long>(timeout.count(), 1)), "flags",
      SECRET_SERVICE_OPEN_SESSION, nullptr);
  // The proxy's timeout bounds OpenSession; this bounds the property load before it as well.
  if (!iterateUntil([&] { return started->done; }, timeout)) {
    g_cancellable_cancel(cancellable.get());
    rest();
    return false;
  }
  if (!started->object || !secret_service_get_session_dbus_path(started->object.get())) {
    return false;
  }
  // A session with another owner than the one the calls go to would be no use.
  const glib::GUniquePtr<gchar> owner(
      g_dbus_proxy_get_name_owner(G_DBUS_PROXY(started->object.get())));
  if (!owner || c.owner_ != owner.get()) {
    return false;
  }
  c.session_ = std::move(started->object);
  c.sessionGeneration_ = c.generation_;
  return true;
}

const char* ServiceCall::sessionPath() const {
  return secret_service_get_session_dbus_path(connection_.session_.get());
}

std::vector<MethodReply> ServiceCall::call(std::vector<MethodCall> calls) {
  ServiceConnection& c = connection_;
  const auto timeout = remaining();
  if (!c.bus_ || c.owner_.empty() || timeout.count() <= 0) {
    std::vector<MethodReply> replies(calls.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].arguments) {
        g_variant_unref(g_variant_ref_sink(calls[i].arguments));
      }
      replies[i].error.reset(g_error_new_literal(
          G_IO_ERROR, c.bus_ && !c.owner_.empty() ? G_IO_ERROR_TIMED_OUT : G_IO_ERROR_CLOSED,
          "the secret service cannot be reached now"));
    }
    if (c.bus_ && !c.owner_.empty()) {
      rest();
    }
    return replies;
  }
  auto replies = callAll(c.bus_.get(), c.owner_, std::move(calls), timeout);
  noteReplies(replies);
  return replies;
}

MethodReply ServiceCall::call(MethodCall call) {
  std::vector<MethodCall> calls;
  calls.push_back(std::move(call));
  return std::move(this->call(std::move(calls))[0]);
}

void ServiceCall::noteReplies(const std::vector<MethodReply>& replies) {
  for (const auto& reply : replies) {
    if (reply.timedOut()) {
      rest();
    } else if (isRemoteError(reply.error.get(), "org.freedesktop.Secret.Error.NoSession")) {
      // The owner forgot the session: the next operation opens another.
      connection_.dropSession();
    }
  }
}

PromptOutcome ServiceCall::prompt(const std::string& path) {
  ServiceConnection& c = connection_;
  PromptOutcome outcome;
  if (path == "/") {
    outcome.completed = true;
    return outcome;
  }
  if (!c.bus_ || c.owner_.empty() || !g_variant_is_object_path(path.c_str())) {
    return outcome;
  }
  PromptState state;
  const guint subscription = g_dbus_connection_signal_subscribe(
      c.bus_.get(), c.owner_.c_str(), kPromptInterface, "Completed", path.c_str(), nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, onPromptCompleted, &state, nullptr);
  // No window of ours to put the provider's dialog on: the empty window id.
  const MethodReply asked =
      call({path, kPromptInterface, "Prompt", g_variant_new("(s)", ""), nullptr});
  if (asked.value) {
    // The wait for the answer is the prompt's own: it does not count against the budget.
    const auto start = Clock::now();
    const unsigned generation = c.generation_;
    iterateUntil([&] { return state.answered || c.generation_ != generation; }, c.limits_.prompt);
    deadline_ += Clock::now() - start;
    // Unanswered in time, the prompt is left to the user rather than dismissed: dismissing an
    // unlock prompt while its dialog shows ends gnome-keyring 42 (an assertion), and KeePassXC
    // and KWallet keep their dialog anyway. An answer given later still unlocks the collection
    // for the requests after it.
  }
  g_dbus_connection_signal_unsubscribe(c.bus_.get(), subscription);
  if (state.answered && !state.dismissed) {
    outcome.completed = true;
    outcome.result = std::move(state.result);
  }
  return outcome;
}

std::vector<std::string> ServiceCall::unlock(const std::vector<std::string>& paths) {
  ServiceConnection& c = connection_;
  std::vector<std::string> unlocked;
  if (paths.empty() || c.resting(c.refusedUntil_, c.refusedGeneration_)) {
    return unlocked;
  }
  const MethodReply reply =
      call({kServicePath, kServiceInterface, "Unlock",
            g_variant_new("(^ao)", objectPaths(paths).get()), G_VARIANT_TYPE("(aoo)")});
  if (!reply.value) {
    return unlocked;
  }
  gchar** now = nullptr;
  const gchar* promptPath = nullptr;
  g_variant_get(reply.value.get(), "(^ao&o)", &now, &promptPath);
  const glib::GUniquePtr<gchar*> nowOwned(now);
  for (gchar** path = now; path && *path; ++path) {
    unlocked.emplace_back(*path);
  }
  const PromptOutcome outcome = prompt(promptPath);
  if (!outcome.completed) {
    c.refusedUntil_ = Clock::now() + c.limits_.rest;
    c.refusedGeneration_ = c.generation_;
    return unlocked;
  }
  if (outcome.result && g_variant_is_of_type(outcome.result.get(), G_VARIANT_TYPE("ao"))) {
    glib::GUniquePtr<gchar*> later(g_variant_dup_objv(outcome.result.get(), nullptr));
    for (gchar** path = later.get(); path && *path; ++path) {
      unlocked.emplace_back(*path);
    }
  }
  return unlocked;
}

std::optional<std::string> ServiceCall::defaultCollection() {
  ServiceConnection& c = connection_;
  if (c.defaultCollection_) {
    return c.defaultCollection_;
  }
  const MethodReply reply = call({kServicePath, kServiceInterface, "ReadAlias",
                                  g_variant_new("(s)", "default"), G_VARIANT_TYPE("(o)")});
  if (!reply.value) {
    return std::nullopt;
  }
  const gchar* path = nullptr;
  g_variant_get(reply.value.get(), "(&o)", &path);
  c.defaultCollection_ = std::string_view(path) == "/" ? "" : path;
  return c.defaultCollection_;
}

// A lock that comes within this time after the last look can go unseen by one operation: a
// bounded miss, against one more round trip for each of the many calls of a migration.
constexpr std::chrono::milliseconds kUnlockedTrust{1000};

bool ServiceCall::defaultSeenUnlocked() const {
  const ServiceConnection& c = connection_;
  return c.defaultUnlockedGeneration_ == c.generation_ &&
         Clock::now() - c.defaultUnlockedAt_ < kUnlockedTrust;
}

void ServiceCall::noteDefaultUnlocked() {
  connection_.defaultUnlockedAt_ = Clock::now();
  connection_.defaultUnlockedGeneration_ = connection_.generation_;
}

keychain::Status ServiceCall::statusOf(const MethodReply& reply) const {
  return statusForError(reply.error.get());
}

void ServiceCall::dropBrokenSession() {
  connection_.dropSession();
  brokenSession_ = true;
}

bool ServiceCall::refusedSession(const MethodReply& reply) const {
  // KWallet answers a secret it cannot decrypt with a standard error naming the session.
  const GError* error = reply.error.get();
  return isRemoteError(error, "org.freedesktop.Secret.Error.NoSession") ||
         isRemoteError(error, "org.freedesktop.DBus.Error.UnknownObject") ||
         isRemoteError(error, "org.freedesktop.DBus.Error.InvalidObjectPath");
}

}  // namespace quendrix::platform::secret
