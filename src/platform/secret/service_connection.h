#pragma once

#include <libsecret/secret.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "keychain/keychain_store.h"
#include "platform/glib/glib_ptr.h"
#include "platform/secret/bus_calls.h"
#include "platform/secret/service_limits.h"

namespace quendrix::platform::secret {

// The Secret Service as one store sees it: the session bus connection, the current owner of
// the name org.freedesktop.secrets (watched, never activated) and one session with that owner.
// All of it is made on first use and kept; the session is opened again only for a new owner.
// The store's own calls go to the owner's unique name, so the bus never starts a provider for
// them. libsecret makes its service proxies on GLib's shared session bus connection only, so
// that is the connection used.
//
// Only ServiceCall touches it, on one thread at a time.
class ServiceConnection {
 public:
  // `busAddress` is the session bus address as the environment gave it, or nothing. Without a
  // usable one nothing is connected (GLib would launch a bus of its own for a display).
  ServiceConnection(std::optional<std::string> busAddress, ServiceLimits limits);
  ~ServiceConnection();
  ServiceConnection(const ServiceConnection&) = delete;
  ServiceConnection& operator=(const ServiceConnection&) = delete;

  const ServiceLimits& limits() const { return limits_; }

 private:
  friend class ServiceCall;
  using Clock = std::chrono::steady_clock;

  void dropConnection();
  void dropSession();
  static void onOwnerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar*, GVariant* parameters, gpointer self);
  void ownerChanged(std::string owner);
  bool resting(Clock::time_point until, unsigned generation) const;

  std::optional<std::string> busAddress_;
  ServiceLimits limits_;
  glib::GUniquePtr<GMainContext> context_;
  glib::GRefPtr<GDBusConnection> bus_;
  guint ownerWatch_ = 0;
  std::string owner_;        // the unique name, empty while nobody owns the service
  unsigned generation_ = 0;  // counts owner changes
  glib::GRefPtr<SecretService> session_;
  unsigned sessionGeneration_ = 0;
  std::optional<std::string> defaultCollection_;  // of the session's owner; "" when none
  Clock::time_point defaultUnlockedAt_{};
  unsigned defaultUnlockedGeneration_ = 0;
  // After the service ran out of time, and after an unlock was refused.
  Clock::time_point restUntil_{};
  unsigned restGeneration_ = 0;
  Clock::time_point refusedUntil_{};
  unsigned refusedGeneration_ = 0;
};

// What a prompt came to.
struct PromptOutcome {
  bool completed = false;             // answered, and not dismissed
  glib::GUniquePtr<GVariant> result;  // the prompt's result when completed
};

// One store operation on the connection: the connection's main context is the calling
// thread's default meanwhile, and the operation's calls share one budget of time outside
// prompts. Operations must not overlap.
class ServiceCall {
 public:
  ServiceCall(ServiceConnection& connection, std::chrono::milliseconds budget);
  ~ServiceCall();
  ServiceCall(const ServiceCall&) = delete;
  ServiceCall& operator=(const ServiceCall&) = delete;

  // Connects, finds the owner and opens the session, whichever is missing: statusSuccess, or
  // statusNotAvailable when the service cannot be used now.
  keychain::Status open();

  // Calls on the service's owner, all sent at once; replies in their order. Past the budget a
  // call is not sent and comes back timed out.
  std::vector<MethodReply> call(std::vector<MethodCall> calls);
  MethodReply call(MethodCall call);

  // Runs the prompt at `path` (nothing to run for "/"), waiting for it at most the prompt
  // limit; one that is not answered in time counts as refused.
  PromptOutcome prompt(const std::string& path);

  // Unlocks what it can of `paths` through the service, prompting when the service asks to;
  // the paths that are unlocked now. A refused unlock is not asked for again while the
  // connection rests from it.
  std::vector<std::string> unlock(const std::vector<std::string>& paths);

  // The default collection's path, "" when the service has none, nothing when it could not
  // be asked.
  std::optional<std::string> defaultCollection();
  // Whether the default collection was seen unlocked a moment ago; and noting that it was.
  bool defaultSeenUnlocked() const;
  void noteDefaultUnlocked();

  // The session's service object, for encoding and decoding secrets. Only after open().
  SecretService* session() const { return connection_.session_.get(); }
  const char* sessionPath() const;

  // The store's status for a failed reply.
  keychain::Status statusOf(const MethodReply& reply) const;

  // Drops the session once the two sides turn out to hold different keys for it (KWallet
  // derives a wrong one from the exchange now and then): secrets from the service do not
  // decode, or the service refuses ours as of no session. The next open() negotiates a new
  // one, and the operation may try once more within its budget.
  void dropBrokenSession();
  bool droppedBrokenSession() const { return brokenSession_; }
  // Whether the service answered a call that carried a secret as if it had no such session.
  bool refusedSession(const MethodReply& reply) const;

 private:
  using Clock = ServiceConnection::Clock;

  std::chrono::milliseconds remaining() const;
  bool connect();
  bool findOwner();
  bool openSession();
  void noteReplies(const std::vector<MethodReply>& replies);
  void rest();

  ServiceConnection& connection_;
  Clock::time_point deadline_;
  bool brokenSession_ = false;
};

}  // namespace quendrix::platform::secret
